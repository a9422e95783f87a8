// What the chart commands read: a chart file or a level folder, through the same format
// detection and readers as level loading, plus what the reading found on the way.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartEffects.hpp"
#include "chart/PECChartReader.hpp"
#include "engine/Error.hpp"
#include "play/ChartFormat.hpp"
#include "play/PackInfo.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

// A chart the tool cannot read; the message is ready to print.
class ChartSourceError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ChartSourceError"; }
};

struct ChartSource {
    std::string path;
    bool folder{false};
    // The chart file read (the path itself for a file).
    std::string chartFile;
    DetectedFormat detected;
    std::shared_ptr<const Chart> chart;
    std::string md5;
    std::vector<PECBadRow> pecBadRows;
    std::optional<std::string> namedIllustration;
    // The illustration level loading would show (folders only).
    std::optional<std::string> illustrationFile;
    // The pack info (folders only) and the extra.json beside the chart, when there are.
    std::optional<PackInfo> pack;
    std::shared_ptr<const ChartEffects> effects;
};

// A folder is read as a level folder; a file on its own, with its folder as the place of the
// pictures it names and without a line file. `encrypted`: the chart text is Base64 of AES under
// the chart key. Raises ChartSourceError with the player-facing text where there is one.
ChartSource LoadChartSource(const std::string& path, bool encrypted);

} // namespace tovi

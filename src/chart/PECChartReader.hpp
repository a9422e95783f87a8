// Reader of the PEC text chart: short commands timed in beats (tempo, line speed, position,
// rotation, opacity, notes), one command per row, plus the optional line file ("line.csv") that
// gives lines a picture of their own. A bad row is reported and skipped; the read goes on.
#pragma once

#include "chart/Chart.hpp"
#include "chart/TextPieces.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// One row the reader skipped.
struct PECBadRow {
    // 1-based row number in the chart text.
    size_t row{0};
    // The row as written (without a carriage return at its end).
    std::string text;
    std::string message;

    // The short message shown for it: "Read error at line : " + row + ",Ex : " + message.
    std::string Describe() const;

    bool operator==(const PECBadRow&) const = default;
};

struct PECImageSize {
    int width{0};
    int height{0};
};

struct PECReadHooks {
    // Called for every skipped row, in row order, as it is found.
    std::function<void(const PECBadRow&)> onBadRow;
    // Pixel size of a line picture; by default the file is decoded. Raises to fail the read.
    std::function<PECImageSize(const std::string& path)> imageSize;
    // Called once the rows are counted, before anything is kept for them, with the number of
    // note rows. Raises to refuse the chart (one of too many notes) before memory goes to it.
    std::function<void(int64_t noteRows)> onNoteCount;
};

class PECChartReader {
public:
    // resPath: the level folder, if any; lineCsv: the line file's text, if any. Raises
    // ChartFormatError when the chart as a whole cannot be read (fewer than two rows, a short
    // second row, a bad tempo row, a line number above 99, a bad line-file row), or the picture
    // error of a line-file image that cannot be read.
    static Chart ReadPECChart(std::string_view file, const std::optional<std::string>& resPath,
                              const std::optional<std::string>& lineCsv, const PECReadHooks& hooks = {});
    // The same from a text read in pieces (twice over), never held whole.
    static Chart ReadPECChart(TextPieces& file, const std::optional<std::string>& resPath,
                              const std::optional<std::string>& lineCsv, const PECReadHooks& hooks = {});

    // The format's easing number as text: 2 ... 29 map to curves, other whole numbers to Linear.
    // Raises ChartFormatError for text that is not a whole number.
    static EaseUtility::Ease ParseEase(std::string_view s);
    static EaseUtility::Ease ParseEase(int32_t n);
};

} // namespace tovi

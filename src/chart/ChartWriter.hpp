// Writer of the program's own chart JSON; what it writes reads back into an identical chart.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Error.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// Written text that does not read back as the part of the chart it was written from.
class ChartReadBackError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ChartReadBackError"; }
};

class ChartWriter {
public:
    // Raises ChartFormatError, naming the field, for a value JSON cannot hold (a non-finite
    // number, text that is not UTF-8).
    static std::string WriteChart(const Chart& chart);

    // The same text in pieces, handed to `write` in order: the chart's own fields, then one
    // line at a time, so a large chart is never held as text whole. Each piece is read back
    // before it is handed on and must give the part of the chart it came from (raises
    // ChartReadBackError otherwise); together the pieces are the text WriteChart gives. No piece
    // boundary falls inside a key or a string. `adjustLine`, if given, may return a changed copy
    // of a line to be written in its place (the file names of a chart written elsewhere).
    using LineAdjust = std::function<std::optional<JudgeLineSet>(const JudgeLineSet&)>;
    static void WriteChart(const Chart& chart, const std::function<void(std::string_view)>& write,
                           const LineAdjust& adjustLine = {});
};

} // namespace tovi

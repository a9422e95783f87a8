// Any bytes given to the RPE reader end in a chart or a ChartFormatError; a chart that reads has
// the note count it declares and at most four layers of each kind.
#include "chart/ChartFormatError.hpp"
#include "chart/RPEChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<std::string> illustration;
    tovi::Chart chart;
    try {
        chart =
            tovi::RPEChartReader::ReadRPEChart(std::string_view(reinterpret_cast<const char*>(data), size),
                                               std::string("/fuzz-level"), illustration);
    } catch (const tovi::ChartFormatError&) {
        return 0;
    }
    size_t notes = 0;
    for (const tovi::JudgeLineSet& line : chart.judgeLineList) {
        notes += line.notesAbove.size() + line.notesBelow.size();
        for (const auto* layers :
             {&line.moveXEvents, &line.moveYEvents, &line.rotateEvents, &line.alphaEvents}) {
            if (layers->size() > tovi::RPEChartReader::kMaxLayers) {
                std::abort();
            }
        }
    }
    if (notes != static_cast<size_t>(chart.numOfNotes)) {
        std::abort();
    }
    return 0;
}

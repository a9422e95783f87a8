// Any bytes given to the RPE reader end in a chart or a ChartFormatError, the same when read in
// runs; a chart that reads has the note count it declares and at most four layers of each kind.
#include "ReadInRuns.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/RPEChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<std::string> illustration;
    const std::optional<tovi::Chart> read = tovi::fuzz::ReadBothWays(size, [&] {
        return tovi::RPEChartReader::ReadRPEChart(std::string_view(reinterpret_cast<const char*>(data), size),
                                                  std::string("/fuzz-level"), illustration);
    });
    if (!read) {
        return 0;
    }
    const tovi::Chart& chart = *read;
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

// Any bytes given to the PEC reader end in a chart or a ChartFormatError; a chart that reads has
// the note count it declares and at most 100 lines.
#include "chart/ChartFormatError.hpp"
#include "chart/PECChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovi::PECReadHooks hooks;
    hooks.onBadRow = [](const tovi::PECBadRow& row) { (void)row.Describe(); };
    tovi::Chart chart;
    try {
        chart =
            tovi::PECChartReader::ReadPECChart(std::string_view(reinterpret_cast<const char*>(data), size),
                                               std::string("/fuzz-level"), std::nullopt, hooks);
    } catch (const tovi::ChartFormatError&) {
        return 0;
    }
    size_t notes = 0;
    for (const tovi::JudgeLineSet& line : chart.judgeLineList) {
        notes += line.notesAbove.size() + line.notesBelow.size();
    }
    if (notes != static_cast<size_t>(chart.numOfNotes) || chart.judgeLineList.size() > 100) {
        std::abort();
    }
    return 0;
}

// Any bytes given to the own chart reader end in a chart or a ChartFormatError; a chart that reads
// must also write and read back identical.
#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"
#include "chart/ChartWriter.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tovi::Chart chart;
    try {
        chart = tovi::ChartReader::ReadChart(text);
    } catch (const tovi::ChartFormatError&) {
        return 0;
    }
    if (!(tovi::ChartReader::ReadChart(tovi::ChartWriter::WriteChart(chart)) == chart)) {
        std::abort();
    }
    return 0;
}

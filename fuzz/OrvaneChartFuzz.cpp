// Any bytes given to the Orvane reader end in a chart or a ChartFormatError.
#include "chart/ChartFormatError.hpp"
#include "chart/OrvaneChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        tovi::OrvaneChartReader::ReadOrvaneChart(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const tovi::ChartFormatError&) {
    }
    return 0;
}

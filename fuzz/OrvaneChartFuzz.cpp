// Any bytes given to the Orvane reader end in a chart or a ChartFormatError, the same when read
// in runs.
#include "ReadInRuns.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/OrvaneChartReader.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovi::fuzz::ReadBothWays(size, [&] {
        return tovi::OrvaneChartReader::ReadOrvaneChart(
            std::string_view(reinterpret_cast<const char*>(data), size));
    });
    return 0;
}

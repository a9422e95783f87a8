// Any bytes given to the own chart reader end in a chart or a ChartFormatError, the same when read
// in runs; a chart that reads must also write and read back identical.
#include "ReadInRuns.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"
#include "chart/ChartWriter.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<tovi::Chart> read =
        tovi::fuzz::ReadBothWays(size, [&] { return tovi::ChartReader::ReadChart(text); });
    if (!read) {
        return 0;
    }
    const tovi::Chart& chart = *read;
    if (!(tovi::ChartReader::ReadChart(tovi::ChartWriter::WriteChart(chart)) == chart)) {
        std::abort();
    }
    return 0;
}

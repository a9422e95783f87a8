// The JSON readers read a text larger than their window in runs. Each harness reads its input
// also with a window of a fraction of the input, and the two readings must agree: the same chart,
// or the same error with the same message.
#pragma once

#include "chart/ChartFormatError.hpp"
#include "chart/JsonWindowReader.hpp"

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

namespace tovi::fuzz {

// read() as the program reads, and again in runs; the program's outcome (nothing when it fails).
template <class Read>
auto ReadBothWays(size_t size, Read read) -> std::optional<decltype(read())> {
    using Result = decltype(read());
    std::optional<Result> whole;
    std::string wholeError;
    std::string wholeDetail;
    try {
        whole = read();
    } catch (const ChartFormatError& e) {
        wholeError = e.what();
        wholeDetail = e.Detail();
    }
    const json::window::ScopedWindow window(size / 4 + 1);
    std::optional<Result> inRuns;
    try {
        inRuns = read();
    } catch (const ChartFormatError& e) {
        if (whole || e.what() != wholeError || e.Detail() != wholeDetail) {
            std::abort();
        }
    }
    if (inRuns.has_value() != whole.has_value() || (inRuns && !(*inRuns == *whole))) {
        std::abort();
    }
    return whole;
}

} // namespace tovi::fuzz

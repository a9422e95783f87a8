/*
 * Shrinks an RGBA picture with a box average: each axis is split into runs of whole source pixels,
 * every run of rows is summed into one accumulator per new column, and the accumulators are then
 * divided into a finished row. The source rows are read in order, so the sums never take more than
 * one new row.
 */
#include "engine/image/ImageReduce.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace tovi::image {
namespace {

// First source index of each new pixel, and one past the last: new pixel i takes the source
// pixels [starts[i], starts[i + 1]).
std::vector<size_t> Buckets(int from, int to) {
    std::vector<size_t> starts(static_cast<size_t>(to) + 1);
    for (size_t i = 0; i <= static_cast<size_t>(to); ++i) {
        // The integer division spreads the remainder over the runs: from 5 to 2 gives starts 0, 2
        // and 5, so runs of 2 and 3 pixels with no gap or overlap.
        starts[i] = i * static_cast<size_t>(from) / static_cast<size_t>(to);
    }
    return starts;
}

} // namespace

Image ReduceImage(const Image& image, ImageSize size) {
    if (size.width == image.width && size.height == image.height) {
        return image;
    }
    const std::vector<size_t> columns = Buckets(image.width, size.width);
    const std::vector<size_t> rows = Buckets(image.height, size.height);
    Image out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4);
    // Per new pixel of the row being made: red, green and blue times alpha, then alpha.
    std::vector<std::array<uint64_t, 4>> sums(static_cast<size_t>(size.width));
    const size_t sourceRow = static_cast<size_t>(image.width) * 4;
    for (size_t y = 0; y < static_cast<size_t>(size.height); ++y) {
        sums.assign(sums.size(), {0, 0, 0, 0});
        for (size_t sy = rows[y]; sy < rows[y + 1]; ++sy) {
            const uint8_t* row = image.pixels.data() + sy * sourceRow;
            for (size_t x = 0; x < sums.size(); ++x) {
                std::array<uint64_t, 4>& sum = sums[x];
                for (size_t sx = columns[x]; sx < columns[x + 1]; ++sx) {
                    const uint8_t* p = row + sx * 4;
                    const uint64_t alpha = p[3];
                    sum[0] += p[0] * alpha;
                    sum[1] += p[1] * alpha;
                    sum[2] += p[2] * alpha;
                    sum[3] += alpha;
                }
            }
        }
        uint8_t* target = out.pixels.data() + y * static_cast<size_t>(size.width) * 4;
        for (size_t x = 0; x < sums.size(); ++x) {
            const std::array<uint64_t, 4>& sum = sums[x];
            const uint64_t count = (rows[y + 1] - rows[y]) * (columns[x + 1] - columns[x]);
            uint8_t* p = target + x * 4;
            // With no opacity in the run there is no weight to divide by, so the pixel becomes all
            // zero.
            if (sum[3] == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            for (size_t c = 0; c < 3; ++c) {
                // Adding half the divisor rounds to nearest. Opaque red 255 beside a clear pixel
                // sums to 65025 over 255, so red stays 255; the alpha below counts both pixels:
                // (255 + 1) / 2 = 128.
                p[c] = static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            }
            p[3] = static_cast<uint8_t>((sum[3] + count / 2) / count);
        }
    }
    return out;
}

} // namespace tovi::image

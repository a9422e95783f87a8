/*
 * Scales pictures by area averaging over four-byte pixels, with alpha in the fourth byte. The
 * public functions reject empty sizes and choose which part of the source to use, then Resample
 * does the averaging for all of them. ResizeToCover passes a centred crop, ResizeTo the whole
 * picture, and ReduceToFit works out a size and hands it to ResizeTo. Nothing is shared between
 * calls, and the source is only read.
 */
#include "engine/ImageResize.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovi {
namespace {

// In doubles because a centred crop may start between pixels: a 6 x 3 source cropped to a square
// starts at x = 1.5.
struct SourceRect {
    double x{0};
    double y{0};
    double width{0};
    double height{0};
};

// Area average of rect (in source pixels) into a width x height image. Colours are averaged
// weighted by alpha, so transparent pixels do not darken the edges of what is visible.
Image Resample(const Image& source, SourceRect rect, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Source pixels per target pixel. Both divisions rely on the callers having refused a zero
    // width or height.
    const double stepX = rect.width / width;
    const double stepY = rect.height / height;
    // Five running totals per target column: three colours weighted by alpha and area, then alpha
    // times area, then area alone. Keeping a whole target row of them lets the source be read row
    // by row.
    std::vector<double> sums(static_cast<size_t>(width) * 5);
    for (int ty = 0; ty < height; ++ty) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const double y0 = rect.y + ty * stepY;
        const double y1 = y0 + stepY;
        // With stepY 2.5, target row 0 spans 0 to 2.5: ceil makes the loop visit rows 0, 1 and 2,
        // and row 2 counts for only half.
        for (int sy = static_cast<int>(std::floor(y0)); sy < static_cast<int>(std::ceil(y1)); ++sy) {
            // Rounding in ty * stepY can push y1 just past the last row, and ceil would then name
            // a row outside the buffer.
            if (sy < 0 || sy >= source.height) {
                continue;
            }
            const double wy = std::min<double>(y1, sy + 1) - std::max<double>(y0, sy);
            const uint8_t* row = source.pixels.data() + static_cast<size_t>(sy) * source.width * 4;
            for (int tx = 0; tx < width; ++tx) {
                const double x0 = rect.x + tx * stepX;
                const double x1 = x0 + stepX;
                double* sum = sums.data() + static_cast<size_t>(tx) * 5;
                for (int sx = static_cast<int>(std::floor(x0)); sx < static_cast<int>(std::ceil(x1)); ++sx) {
                    if (sx < 0 || sx >= source.width) {
                        continue;
                    }
                    const double w = wy * (std::min<double>(x1, sx + 1) - std::max<double>(x0, sx));
                    const uint8_t* p = row + static_cast<size_t>(sx) * 4;
                    const double a = p[3] * w;
                    sum[0] += p[0] * a;
                    sum[1] += p[1] * a;
                    sum[2] += p[2] * a;
                    sum[3] += a;
                    sum[4] += w;
                }
            }
        }
        uint8_t* target = out.pixels.data() + static_cast<size_t>(ty) * width * 4;
        for (int tx = 0; tx < width; ++tx) {
            const double* sum = sums.data() + static_cast<size_t>(tx) * 5;
            uint8_t* p = target + static_cast<size_t>(tx) * 4;
            // Without visible coverage the colour stays at the zeros from assign, and the division
            // by zero is avoided.
            if (sum[3] > 0) {
                for (int c = 0; c < 3; ++c) {
                    p[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L));
                }
            }
            // Alpha is divided by area, colour by alpha. An opaque pixel of red 255 and a
            // transparent one in equal parts give red 255 and alpha 128.
            p[3] = sum[4] > 0 ? static_cast<uint8_t>(std::clamp(std::lround(sum[3] / sum[4]), 0L, 255L)) : 0;
        }
    }
    return out;
}

} // namespace

Image ResizeToCover(const Image& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    const double sourceRatio = static_cast<double>(source.width) / source.height;
    const double targetRatio = static_cast<double>(width) / height;
    SourceRect rect{0, 0, static_cast<double>(source.width), static_cast<double>(source.height)};
    // A source wider than the target loses its sides, otherwise its top and bottom. For 400 x 200
    // into 100 x 100 the rect is 200 wide and starts at x = 100.
    if (sourceRatio > targetRatio) {
        rect.width = source.height * targetRatio;
        rect.x = (source.width - rect.width) / 2;
    } else {
        rect.height = source.width / targetRatio;
        rect.y = (source.height - rect.height) / 2;
    }
    return Resample(source, rect, width, height);
}

Image ResizeTo(const Image& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    if (source.width == width && source.height == height) {
        return source;
    }
    return Resample(source, {0, 0, static_cast<double>(source.width), static_cast<double>(source.height)},
                    width, height);
}

Image ReduceToFit(const Image& source, int maxWidth, int maxHeight) {
    if (source.width <= 0 || source.height <= 0 || maxWidth <= 0 || maxHeight <= 0) {
        return {};
    }
    // The tighter side decides, and the 1.0 keeps small pictures from growing.
    const double scale = std::min(
        {1.0, static_cast<double>(maxWidth) / source.width, static_cast<double>(maxHeight) / source.height});
    if (scale >= 1.0) {
        return source;
    }
    // A very thin picture could round to zero, which ResizeTo answers with an empty image: 4000 x
    // 10 into 100 x 100 has scale 0.025 and height 0.25, raised to 1.
    const int width = std::max(1, static_cast<int>(std::lround(source.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(source.height * scale)));
    return ResizeTo(source, width, height);
}

} // namespace tovi

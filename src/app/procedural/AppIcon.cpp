/*
 * Computes the icon as a function of position instead of drawing shapes into a buffer. DrawAppIcon
 * takes sixteen points in each pixel, maps them to a unit square and asks Shade for the colour at
 * each. Shade works from back to front, taking edges and glows from the two distance functions and
 * layering with Over. Samples share no state, so the size only decides how finely the same picture
 * is sampled. Their average is stored as four bytes a pixel, rows from the top, with colour not
 * multiplied by alpha.
 */
#include "app/procedural/AppIcon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tovi::builtin {
namespace {

struct Rgba {
    float r, g, b, a;
};

// Colours are not premultiplied, so each channel is weighted by alpha and divided by the combined
// alpha again. White at alpha 0.5 over opaque black gives a = 1 and channels of 0.5.
Rgba Over(Rgba below, Rgba above) {
    const float a = above.a + below.a * (1 - above.a);
    // Two fully transparent inputs would otherwise divide by zero.
    if (a <= 0) {
        return {0, 0, 0, 0};
    }
    auto channel = [&](float top, float bottom) {
        return (top * above.a + bottom * below.a * (1 - above.a)) / a;
    };
    return {channel(above.r, below.r), channel(above.g, below.g), channel(above.b, below.b), a};
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Signed distances in units of the icon's side (0 ... 1), negative inside.
float RoundedSquare(float x, float y, float half, float radius) {
    // The absolute value folds the square onto one quadrant, and the corner's centre is moved in
    // by the radius. With half 0.47 and radius 0.2 the icon's centre gives -0.47 and the middle of
    // a side, x = 0.97, gives 0.
    const float qx = std::abs(x - 0.5f) - half + radius;
    const float qy = std::abs(y - 0.5f) - half + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Distance to a segment, less half the thickness. The angle is in radians and the round caps add
// to the length: 0.36 long and 0.075 thick measures 0.435 from end to end.
float Capsule(float x, float y, float cx, float cy, float angle, float length, float thickness) {
    const float ux = std::cos(angle);
    const float uy = std::sin(angle);
    const float px = x - cx;
    const float py = y - cy;
    const float along = std::max(std::abs(px * ux + py * uy) - length * 0.5f, 0.0f);
    const float across = -px * uy + py * ux;
    return std::hypot(along, across) - thickness * 0.5f;
}

// Everything at one point of the icon (y runs down).
Rgba Shade(float x, float y) {
    Rgba colour{0, 0, 0, 0};
    if (RoundedSquare(x, y, 0.47f, 0.2f) > 0) {
        return colour;
    }
    // Dusk sky over a dark ground.
    const float horizon = 0.66f;
    colour = y < horizon ? Rgba{Mix(0.07f, 0.62f, y / horizon), Mix(0.06f, 0.18f, y / horizon),
                                Mix(0.24f, 0.45f, y / horizon), 1}
                         : Rgba{0.1f, 0.04f, 0.17f, 1};
    // The sun, its lower half striped.
    const float sun = std::hypot(x - 0.5f, y - 0.5f) - 0.25f;
    // The cut share of each 0.045 band grows downwards, from 0.25 at y = 0.52 to 0.61 at y = 0.64.
    // Cut parts keep the sky colour.
    const bool stripe = y > 0.52f && std::fmod((y - 0.52f) / 0.045f, 1.0f) < 0.25f + (y - 0.52f) * 3;
    if (sun < 0 && y < horizon && !stripe) {
        const float t = std::clamp((y - 0.25f) / 0.5f, 0.0f, 1.0f);
        colour = {Mix(1.0f, 0.98f, t), Mix(0.86f, 0.32f, t), Mix(0.36f, 0.56f, t), 1};
    }
    // The judgement line with its glow, and a note on its way down to it.
    const float angle = -0.26f;
    // Longer than the icon is wide, so the line runs off both sides and is clipped by the early
    // return above. With y running down, the negative angle lifts its right end.
    const float line = Capsule(x, y, 0.5f, 0.64f, angle, 1.2f, 0.035f);
    // The factor 200 makes the edge ramp 1/200 of the side wide, centred on the outline.
    colour = Over(colour, {1, 1, 1, std::clamp(0.5f - line * 200, 0.0f, 1.0f)});
    colour = Over(colour, {1, 0.9f, 0.7f, std::exp(-std::max(line, 0.0f) * 30) * 0.35f});
    const float note = Capsule(x, y, 0.56f, 0.33f, angle, 0.36f, 0.075f);
    colour = Over(colour, {0.45f, 0.85f, 1.0f, note < 0 ? 1.0f : 0.0f});
    colour = Over(colour, {0.45f, 0.85f, 1.0f, std::exp(-std::max(note, 0.0f) * 25) * 0.4f});
    return colour;
}

} // namespace

Image DrawAppIcon(int size) {
    Image image;
    image.width = size;
    image.height = size;
    image.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // Four by four samples a pixel, so the small sizes stay smooth.
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            std::array<float, 4> sum{};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = Shade((px + (sx + 0.5f) / kSamples) / static_cast<float>(size),
                                         (py + (sy + 0.5f) / kSamples) / static_cast<float>(size));
                    // Weighted by alpha, so transparent samples do not darken the rim. With 8 of
                    // 16 samples opaque, the colour is divided by 8 and keeps its full strength,
                    // while alpha becomes 0.5 and is stored as 128.
                    sum[0] += c.r * c.a;
                    sum[1] += c.g * c.a;
                    sum[2] += c.b * c.a;
                    sum[3] += c.a;
                }
            }
            uint8_t* out =
                &image
                     .pixels[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) *
                             4];
            const float alpha = sum[3] / (kSamples * kSamples);
            for (int k = 0; k < 3; ++k) {
                const float straight = sum[3] > 0 ? sum[static_cast<size_t>(k)] / sum[3] : 0.0f;
                out[k] = static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
            }
            out[3] = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
        }
    }
    return image;
}

} // namespace tovi::builtin

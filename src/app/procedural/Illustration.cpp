/*
 * Paints a sunset scene into a canvas of float colours and turns it into opaque 8-bit RGBA at the
 * end. The passes depend on their order, since each one blends over or brightens what the earlier
 * ones left: sky and ground, sun, grid, lines, notes, then stars. Added light may push a channel
 * past 1, and it is clamped only in the final conversion. The layout follows the width and height,
 * but line thickness, glow widths and grid spacing are in pixels, so another size changes the look
 * as well as the scale.
 */
#include "app/procedural/Illustration.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tovi::builtin {
namespace {

struct Rgb {
    float r, g, b;
};

// t is not clamped, so a value outside 0 to 1 extrapolates past the two colours.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of a shape from its signed distance in pixels (negative inside), one pixel of ramp.
float Coverage(float distance) {
    // A pixel centre on the outline gets 0.5, one a quarter pixel outside gets 0.25, and from half
    // a pixel outside it is 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Pixels are stored row by row from the top. Access is not bounds-checked, so drawing code has to
// keep x and y inside the canvas.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width * height)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb& At(int x, int y) { return pixels_[static_cast<size_t>(y * width_ + x)]; }

    void Blend(int x, int y, Rgb colour, float alpha) {
        if (alpha <= 0) {
            return;
        }
        Rgb& p = At(x, y);
        p = Mix(p, colour, std::min(alpha, 1.0f));
    }
    // Adds light without a limit, so overlapping glows keep their sum until ToImage clamps it.
    void Add(int x, int y, Rgb colour, float amount) {
        Rgb& p = At(x, y);
        p = {p.r + colour.r * amount, p.g + colour.g * amount, p.b + colour.b * amount};
    }

    Image ToImage() const {
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_ * height_ * 4));
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const Rgb& p = pixels_[i];
            auto byte = [](float v) {
                return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            image.pixels[i * 4] = byte(p.r);
            image.pixels[i * 4 + 1] = byte(p.g);
            image.pixels[i * 4 + 2] = byte(p.b);
            image.pixels[i * 4 + 3] = 255;
        }
        return image;
    }

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

// A glowing straight line through (cx, cy) at `angle` degrees.
void GlowLine(Canvas& c, float cx, float cy, float angle, float thickness, Rgb colour, float strength) {
    const float a = angle * 3.14159265f / 180;
    const float nx = -std::sin(a);
    const float ny = std::cos(a);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            // Projecting the offset from (cx, cy) onto the unit normal gives the distance to the
            // line in pixels.
            const float d = std::abs((x + 0.5f - cx) * nx + (y + 0.5f - cy) * ny);
            const float core = Coverage(d - thickness * 0.5f);
            const float glow = std::exp(-d / (thickness * 6)) * 0.35f;
            c.Add(x, y, colour, (core + glow) * strength);
        }
    }
}

// A rounded bar lying along a line: how notes look.
void NoteBar(Canvas& c, float cx, float cy, float angle, float length, float thickness, Rgb colour) {
    const float a = angle * 3.14159265f / 180;
    const float ux = std::cos(a);
    const float uy = std::sin(a);
    const int reach = static_cast<int>(length);
    // Visits only a square of `length` pixels each way, which contains the bar at any angle and
    // ends the glow there. Clipping to the canvas keeps Blend and Add in range for notes near the
    // border.
    for (int y = std::max(0, static_cast<int>(cy) - reach);
         y < std::min(c.height(), static_cast<int>(cy) + reach); ++y) {
        for (int x = std::max(0, static_cast<int>(cx) - reach);
             x < std::min(c.width(), static_cast<int>(cx) + reach); ++x) {
            const float px = x + 0.5f - cx;
            const float py = y + 0.5f - cy;
            const float along = std::abs(px * ux + py * uy) - (length - thickness) * 0.5f;
            const float across = std::abs(-px * uy + py * ux);
            const float d = std::hypot(std::max(along, 0.0f), std::max(across - thickness * 0.5f, 0.0f)) +
                            std::min(std::max(along, across - thickness * 0.5f), 0.0f);
            c.Blend(x, y, colour, Coverage(d));
            c.Add(x, y, colour, std::exp(-std::max(d, 0.0f) / 10) * 0.25f);
        }
    }
}

} // namespace

Image DrawIllustration(int width, int height) {
    Canvas c(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const Rgb top{0.05f, 0.05f, 0.2f};
    const Rgb horizon{0.55f, 0.16f, 0.42f};
    const Rgb ground{0.08f, 0.03f, 0.14f};
    const float horizonY = h * 0.68f;

    // Sky and ground.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fy = (y + 0.5f) / h;
            // The exponent holds the dark top colour longer: halfway to the horizon the mix is
            // about 0.33, not 0.5. Below it, the factor 2.5 reaches the full ground colour after
            // 40% of the way down.
            Rgb colour = y < horizonY
                             ? Mix(top, horizon, std::pow(fy / 0.68f, 1.6f))
                             : Mix(horizon, ground, std::min(1.0f, (y - horizonY) / (h - horizonY) * 2.5f));
            c.At(x, y) = colour;
        }
    }

    // The sun: warm gradient disc, its lower half cut by widening stripes.
    const float sunX = w * 0.66f;
    const float sunY = h * 0.5f;
    const float sunR = h * 0.27f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float d = std::hypot(x + 0.5f - sunX, y + 0.5f - sunY);
            // Runs from 0 at the top of the disc to 1 at its bottom, so 0.5 is the centre, where
            // the stripes begin.
            const float t = std::clamp((y + 0.5f - (sunY - sunR)) / (2 * sunR), 0.0f, 1.0f);
            const Rgb sun = Mix({1.0f, 0.85f, 0.35f}, {0.98f, 0.3f, 0.55f}, t);
            float cover = Coverage(d - sunR);
            if (t > 0.5f && y < horizonY) {
                const float band = std::fmod((y + 0.5f - sunY) / (sunR * 0.12f), 1.0f);
                // The share of each band that is cut grows with t, from 0.12 at the centre to 0.30
                // at t = 0.7.
                const float gap = 0.12f + (t - 0.5f) * 0.9f;
                cover *= band > gap ? 1.0f : 0.0f;
            }
            // Hides only the disc; the glow added below still lights the ground.
            if (y >= horizonY) {
                cover = 0;
            }
            c.Blend(x, y, sun, cover);
            c.Add(x, y, {1.0f, 0.45f, 0.5f}, std::exp(-std::max(d - sunR, 0.0f) / (sunR * 0.35f)) * 0.18f);
        }
    }

    // A perspective grid on the ground.
    for (int y = static_cast<int>(horizonY); y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // About 0 at the horizon and 1 at the bottom edge. The 0.02 added in the next lines
            // keeps the logarithm and the division finite at depth 0.
            const float depth = (y + 0.5f - horizonY) / (h - horizonY);
            // Rows evenly spaced in the logarithm crowd together towards the horizon.
            const float rows = std::abs(std::fmod(std::log(depth + 0.02f) * 6, 1.0f));
            // Dividing by depth makes the columns converge on the middle of the horizon: 90 pixels
            // apart at depth 0.98, 45 at 0.48.
            const float px = (x + 0.5f - w * 0.5f) / (depth + 0.02f);
            const float cols = std::abs(std::fmod(px / 90, 1.0f));
            const float line =
                std::max(rows < 0.06f ? 1.0f : 0.0f, cols < 0.02f / (depth + 0.1f) ? 1.0f : 0.0f);
            // Fades in from depth 0.04 to 0.24, hiding the rows where they are too dense to tell
            // apart.
            c.Add(x, y, {0.9f, 0.3f, 0.9f}, line * 0.35f * std::clamp((depth - 0.04f) * 5, 0.0f, 1.0f));
        }
    }

    // Judgement lines and their notes.
    GlowLine(c, w * 0.5f, h * 0.72f, -8, 3.0f, {1.0f, 0.95f, 0.7f}, 0.9f);
    GlowLine(c, w * 0.3f, h * 0.4f, 62, 2.0f, {0.7f, 0.9f, 1.0f}, 0.55f);
    // Must match the angle of the first GlowLine, since the notes are placed along and above that
    // line.
    const float a = -8 * 3.14159265f / 180;
    for (int i = 0; i < 5; ++i) {
        const float along = (i - 2) * w * 0.14f;
        const float above = 60.0f + i * 85.0f;
        // Steps along the line, then away from it at a right angle. For i = 2, along is 0 and
        // above is 230, which puts the note about 32 pixels left of the line's centre and 228
        // above it.
        const float x = w * 0.5f + along * std::cos(a) + above * std::sin(a);
        const float y = h * 0.72f + along * std::sin(a) - above * std::cos(a);
        const Rgb colour = i == 2 ? Rgb{1.0f, 0.9f, 0.45f} : Rgb{0.45f, 0.85f, 1.0f};
        NoteBar(c, x, y, -8, w * 0.085f, h * 0.022f, colour);
    }

    // Stars.
    uint32_t seed = 12345;
    for (int i = 0; i < 140; ++i) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same stars on each run.
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat quickly, so they are shifted out before the
        // remainder is taken.
        const int x = static_cast<int>((seed >> 8) % static_cast<uint32_t>(width));
        seed = seed * 1664525u + 1013904223u;
        // Keeps stars in the upper 80% of the sky. The bound must be at least 1 after the cast,
        // which needs a height of 2 or more.
        const int y = static_cast<int>((seed >> 8) % static_cast<uint32_t>(horizonY * 0.8f));
        const float bright = 0.3f + static_cast<float>((seed >> 4) % 70) / 100;
        c.Add(x, y, {1, 1, 1}, bright);
    }
    return c.ToImage();
}

} // namespace tovi::builtin

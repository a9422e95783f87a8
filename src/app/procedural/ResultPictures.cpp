/*
 * Draws the rank badges pixel by pixel from signed distances and keeps each finished sprite for
 * later requests. RankBadge calls DrawBadge the first time a rank is asked for; StyleOf supplies
 * the colour and letters, Lettering turns the letters into line segments, and DistanceField
 * measures them once for both the letters and their shadow. For each pixel a distance passes
 * through Coverage to become an opacity, and Canvas blends the layers in call order, back to
 * front. ToSprite then converts the floats to bytes.
 */
#include "app/procedural/ResultPictures.hpp"

#include "engine/Color.hpp"
#include "engine/Image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovi::pictures {
namespace {

constexpr float kPi = 3.14159265358979f;

// Float RGBA pixels with source-over blending; rows from the top as in Image, while drawing
// works with y up from the bottom edge.
struct Canvas {
    int size;
    // Four floats per pixel, colour not multiplied by alpha; all zero means transparent.
    std::vector<float> rgba;

    explicit Canvas(int s) : size(s), rgba(static_cast<size_t>(s * s * 4), 0.0f) {}

    // x and yUp must lie in 0 .. size - 1, as the index is not checked here.
    void Blend(int x, int yUp, Color c, float coverage) {
        const float a = std::clamp(coverage, 0.0f, 1.0f) * c.a;
        // Leaving here also keeps outA above zero for the divisions below.
        if (a <= 0) {
            return;
        }
        // Flips the row: on a 240 pixel canvas yUp 0 is stored in row 239.
        float* p = &rgba[static_cast<size_t>(((size - 1 - yUp) * size + x) * 4)];
        const float outA = a + p[3] * (1 - a);
        // The old colour counts by its own alpha and the sum is divided by the new one.
        // Half-covering white over opaque black gives 0.5; over an empty pixel it gives pure white
        // at alpha 0.5.
        p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
        p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
        p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
        p[3] = outA;
    }

    std::shared_ptr<const Sprite> ToSprite() const {
        auto image = std::make_shared<Image>();
        image->width = size;
        image->height = size;
        image->pixels.resize(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            // Clamping first keeps the rounded value in 0 .. 255; 0.5 becomes 128.
            image->pixels[i] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255));
        }
        return Sprite::FromImage(std::move(image));
    }
};

Color Mix(Color a, Color b, float t) {
    // Alpha is mixed too, and t is not clamped: 0 gives a, 1 gives b.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Anti-aliased coverage of a shape at signed distance d (pixels, negative inside).
float Coverage(float d) {
    // A ramp one pixel wide: 1 at d = -0.5, 0.5 on the edge itself, 0 at d = 0.5.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Signed distance to a hexagon with flat top and bottom, `r` from its centre to those edges.
float Hexagon(Vector2 p, float r) {
    const float kx = -0.866025404f;
    const float ky = 0.5f;
    const float kz = 0.577350269f;
    // Symmetry reduces the work to one edge: the absolute values fold the plane into a quadrant,
    // and the next step mirrors points near the slanted edge onto the flat top one. With r = 100
    // the right corner (115.5, 0) lands on (-57.7, 100), the top edge's left end, so its distance
    // is 0.
    p = {std::abs(p.x), std::abs(p.y)};
    const float fold = 2 * std::min(kx * p.x + ky * p.y, 0.0f);
    p = {p.x - fold * kx, p.y - fold * ky};
    p = {p.x - std::clamp(p.x, -kz * r, kz * r), p.y - r};
    // After folding, a point below the top edge is inside; the centre gives -r.
    return std::sqrt(p.x * p.x + p.y * p.y) * (p.y < 0 ? -1.0f : 1.0f);
}

// Signed distance to a five-pointed star pointing up: tips at `r`, inner corners at r x rf.
float Star(Vector2 p, float r, float rf) {
    const float k1x = 0.809016994f;
    const float k1y = -0.587785252f;
    const float k2x = -k1x;
    const float k2y = k1y;
    // Mirroring across the vertical axis and two slanted axes brings every point beside the upper
    // tip, so one edge stands for all ten.
    p.x = std::abs(p.x);
    float d = 2 * std::max(k1x * p.x + k1y * p.y, 0.0f);
    p = {p.x - d * k1x, p.y - d * k1y};
    d = 2 * std::max(k2x * p.x + k2y * p.y, 0.0f);
    p = {p.x - d * k2x, p.y - d * k2y};
    p.x = std::abs(p.x);
    // Puts the tip at the origin; ba then runs from the tip towards the inner corner, which h = r
    // reaches.
    p.y -= r;
    const Vector2 ba{rf * -k1y, rf * k1x - 1};
    const float h = std::clamp((p.x * ba.x + p.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, r);
    const Vector2 q{p.x - ba.x * h, p.y - ba.y * h};
    // The cross product tells which side of the edge the point is on, negative inside.
    return std::sqrt(q.x * q.x + q.y * q.y) * ((p.y * ba.x - p.x * ba.y) < 0 ? -1.0f : 1.0f);
}

// A letter as strokes in a box 1 unit tall, y up, `width` units wide.
struct Glyph {
    float width{1};
    std::vector<std::vector<Vector2>> strokes;
};

// Yields 19 points, both ends included. Angles run anticlockwise from the right, so a falling
// range such as 90 to -90 draws clockwise, down a right-hand bowl.
std::vector<Vector2> Arc(Vector2 centre, float rx, float ry, float fromDegrees, float toDegrees) {
    constexpr int kSteps = 18;
    std::vector<Vector2> points;
    for (int i = 0; i <= kSteps; ++i) {
        const float angle = (fromDegrees + (toDegrees - fromDegrees) * i / kSteps) * kPi / 180;
        points.push_back({centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)});
    }
    return points;
}

// The end of a and the start of b become one segment when they differ; a repeated point only makes
// a zero-length segment.
std::vector<Vector2> Join(std::vector<Vector2> a, const std::vector<Vector2>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Glyph Letter(char letter) {
    switch (letter) {
    case 'V':
        return {0.86f, {{{0, 1}, {0.43f, 0}, {0.86f, 1}}}};
    case 'A':
        return {0.86f, {{{0, 0}, {0.43f, 1}, {0.86f, 0}}, {{0.19f, 0.36f}, {0.67f, 0.36f}}}};
    case 'F':
        return {0.66f, {{{0, 0}, {0, 1}, {0.66f, 1}}, {{0, 0.53f}, {0.54f, 0.53f}}}};
    case 'C':
        // The 96 degrees left out, centred on the right, are the opening.
        return {0.74f, {Arc({0.42f, 0.5f}, 0.42f, 0.5f, 48, 312)}};
    case 'B':
        return {
            0.7f,
            {{{0, 0}, {0, 1}},
             Join(Join({{0, 1}, {0.38f, 1}}, Arc({0.38f, 0.75f}, 0.25f, 0.25f, 90, -90)), {{0, 0.5f}}),
             Join(Join({{0, 0.5f}, {0.42f, 0.5f}}, Arc({0.42f, 0.25f}, 0.28f, 0.25f, 90, -90)), {{0, 0}})}};
    case 'S':
        return {
            0.72f,
            {Join(Arc({0.36f, 0.75f}, 0.34f, 0.25f, 25, 270), Arc({0.36f, 0.25f}, 0.36f, 0.25f, 90, -155))}};
    default:
        // An unlisted letter draws nothing but still takes a width of 1.
        return {};
    }
}

struct Segment {
    Vector2 a;
    Vector2 b;
};

// The letters of text as segments in pixels, centred on `centre`, `height` pixels tall.
std::vector<Segment> Lettering(std::string_view text, Vector2 centre, float height) {
    constexpr float kGap = 0.22f;
    std::vector<Glyph> glyphs;
    float width = 0;
    for (const char letter : text) {
        glyphs.push_back(Letter(letter));
        width += glyphs.back().width;
    }
    // Gaps lie only between letters, and max keeps the unsigned count from wrapping when there are
    // none. FC is 0.66 + 0.74 + 0.22 = 1.62 heights wide, about 140 pixels at 86.4 tall.
    width += kGap * static_cast<float>(std::max<size_t>(glyphs.size(), 1) - 1);
    std::vector<Segment> segments;
    float x = centre.x - width * height * 0.5f;
    for (const Glyph& glyph : glyphs) {
        for (const auto& stroke : glyph.strokes) {
            for (size_t i = 1; i < stroke.size(); ++i) {
                auto place = [&](Vector2 p) {
                    return Vector2{x + p.x * height, centre.y + (p.y - 0.5f) * height};
                };
                segments.push_back({place(stroke[i - 1]), place(stroke[i])});
            }
        }
        x += (glyph.width + kGap) * height;
    }
    return segments;
}

float SquaredSegmentDistance(Vector2 p, const Segment& s) {
    const Vector2 ab{s.b.x - s.a.x, s.b.y - s.a.y};
    const Vector2 ap{p.x - s.a.x, p.y - s.a.y};
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    // Clamping t to the segment gives strokes round ends; a zero-length segment is measured as a
    // point.
    const float t = length2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length2, 0.0f, 1.0f) : 0.0f;
    const float dx = ap.x - ab.x * t;
    const float dy = ap.y - ab.y * t;
    return dx * dx + dy * dy;
}

// Distance from every pixel centre to the nearest segment, computed only near the segments
// (everything else reads as far away).
struct DistanceField {
    int size;
    std::vector<float> distance;

    // `reach` must exceed the largest distance the caller needs exactly. DrawBadge passes a full
    // stroke width but looks only half a stroke plus half a pixel out.
    DistanceField(int s, const std::vector<Segment>& segments, float reach)
        : size(s), distance(static_cast<size_t>(s * s), kFar) {
        if (segments.empty()) {
            return;
        }
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const Segment& segment : segments) {
            for (const Vector2 p : {segment.a, segment.b}) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                bottom = std::min(bottom, p.y);
                top = std::max(top, p.y);
            }
        }
        const int x0 = std::max(0, static_cast<int>(left - reach));
        const int x1 = std::min(s - 1, static_cast<int>(right + reach));
        const int y0 = std::max(0, static_cast<int>(bottom - reach));
        const int y1 = std::min(s - 1, static_cast<int>(top + reach));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float best = kFar;
                for (const Segment& segment : segments) {
                    best = std::min(best, SquaredSegmentDistance({x + 0.5f, y + 0.5f}, segment));
                }
                // Rows count up from the bottom, matching the coordinates of Canvas::Blend.
                distance[static_cast<size_t>(y * s + x)] = std::sqrt(best);
            }
        }
    }

    float At(int x, int y) const {
        // The shadow lookup steps outside the field near the borders, so such positions read as
        // far away.
        if (x < 0 || y < 0 || x >= size || y >= size) {
            return kFar;
        }
        return distance[static_cast<size_t>(y * size + x)];
    }

    // Large enough that Coverage turns it into 0.
    static constexpr float kFar = 1e9f;
};

struct BadgeStyle {
    Color base;
    // A view, so it must point at text that outlives the style, as the literals in StyleOf do.
    std::string_view letters;
};

BadgeStyle StyleOf(Rank rank) {
    switch (rank) {
    case Rank::tovi:
        return {{1.0f, 0.86f, 0.4f, 1}, ""};
    case Rank::fc:
        return {{0.36f, 0.74f, 1.0f, 1}, "FC"};
    case Rank::v:
        return {{1.0f, 0.76f, 0.22f, 1}, "V"};
    case Rank::s:
        return {{1.0f, 0.52f, 0.26f, 1}, "S"};
    case Rank::a:
        return {{0.38f, 0.82f, 0.44f, 1}, "A"};
    case Rank::b:
        return {{0.34f, 0.52f, 0.94f, 1}, "B"};
    case Rank::c:
        return {{0.64f, 0.44f, 0.9f, 1}, "C"};
    case Rank::f:
        return {{0.5f, 0.5f, 0.55f, 1}, "F"};
    }
    return {{1, 1, 1, 1}, ""};
}

// The rainbow of the all-Perfect badge, by angle round the centre.
Color Hue(float turn) {
    // Three cosines a third of a turn apart: turn 0 gives (1, 0.25, 0.25), turn 1/3 the same in
    // green. The period is one turn, so negative angles join without a seam.
    auto channel = [turn](float offset) { return 0.5f + 0.5f * std::cos(2 * kPi * (turn + offset)); };
    return {channel(0), channel(2.0f / 3), channel(1.0f / 3), 1};
}

std::shared_ptr<const Sprite> DrawBadge(Rank rank) {
    const int size = kRankBadgeSize;
    Canvas canvas(size);
    const BadgeStyle style = StyleOf(rank);
    // At 240 pixels: half 120, radius 100.8, rim 10.8, and letters 105.6 tall, or 86.4 for a pair
    // so that both fit.
    const float half = size * 0.5f;
    const float radius = size * 0.42f;
    const float rim = size * 0.045f;
    const float letterHeight = size * (style.letters.size() > 1 ? 0.36f : 0.44f);
    const float stroke = letterHeight * 0.17f;
    const DistanceField letters(size, Lettering(style.letters, {half, half}, letterHeight), stroke);
    // The shadow falls this many pixels right and down.
    constexpr int kShadow = 4;
    const Color white{1, 1, 1, 1};
    const Color shadow{0.05f, 0.04f, 0.1f, 0.55f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vector2 p{x + 0.5f - half, y + 0.5f - half};
            const float hex = Hexagon(p, radius);
            // At 48 pixels the glow's alpha is 0.35 x e^-8, about 0.0001, which rounds to 0.
            if (hex > 48) {
                continue; // beyond the glow
            }
            // A soft glow outside, the body with a light top, and a bright rim.
            canvas.Blend(x, y, Mix(style.base, white, 0.3f), std::exp(-std::max(hex, 0.0f) / 6) * 0.35f);
            const float height = (p.y + radius) / (2 * radius);
            Color body = Mix(Mix(style.base, {0.08f, 0.06f, 0.14f, 1}, 0.45f), Mix(style.base, white, 0.15f),
                             std::clamp(height, 0.0f, 1.0f));
            if (rank == Rank::tovi) {
                body = Mix(body, Hue(std::atan2(p.y, p.x) / (2 * kPi)), 0.35f);
            }
            canvas.Blend(x, y, body, Coverage(hex));
            // This distance is negative only for hex between -rim and 0, so the rim lies wholly
            // inside the edge.
            canvas.Blend(x, y, Mix(style.base, white, 0.55f),
                         Coverage(std::abs(hex + rim * 0.5f) - rim * 0.5f));
            if (rank == Rank::tovi) {
                // Adding to y lowers the star by 4.8 pixels, offsetting its tip reaching further
                // up than its feet reach down.
                const float star = Star({p.x, p.y + size * 0.02f}, size * 0.3f, 0.45f);
                canvas.Blend(
                    x, y, shadow,
                    Coverage(Star({p.x - kShadow, p.y + size * 0.02f + kShadow}, size * 0.3f, 0.45f)));
                canvas.Blend(x, y, white, Coverage(star));
                // An outline from 1 to 5 pixels inside the star's edge.
                canvas.Blend(x, y, style.base, Coverage(std::abs(star + 3) - 2));
            } else {
                // The shadow comes before the letter so that the white covers it where they
                // overlap.
                canvas.Blend(x, y, shadow, Coverage(letters.At(x - kShadow, y + kShadow) - stroke * 0.5f));
                canvas.Blend(x, y, white, Coverage(letters.At(x, y) - stroke * 0.5f));
            }
        }
    }
    return canvas.ToSprite();
}

} // namespace

std::shared_ptr<const Sprite> RankBadge(Rank rank) {
    static std::array<std::shared_ptr<const Sprite>, kRanks.size()> badges;
    // The remainder keeps the index inside the array. The cache is filled without a lock, so calls
    // must not overlap across threads.
    std::shared_ptr<const Sprite>& badge = badges[static_cast<size_t>(rank) % badges.size()];
    if (!badge) {
        badge = DrawBadge(rank);
    }
    return badge;
}

} // namespace tovi::pictures

/*
 * Draws the game's sprites by code, each on a float canvas that is turned into an 8-bit texture.
 * Shapes are described by signed distances, negative inside, which Coverage turns into soft-edged
 * alpha for Canvas::Blend. The play area's pictures are drawn together on the first request and
 * packed into one atlas texture. The others are drawn one by one when first asked for and kept in
 * function-local statics, so later calls return the same sprite.
 */
#include "app/procedural/Pictures.hpp"

#include "app/Style.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace tovi::pictures {
namespace {

// Four floats a pixel, row by row from the top, starting fully transparent. Colours are straight,
// not multiplied by their alpha.
struct Canvas {
    int width;
    int height;
    std::vector<float> rgba;

    Canvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w * h * 4), 0.0f) {}

    // Source-over blending of a straight colour with coverage `alpha`.
    void Blend(int x, int y, Color c, float alpha) {
        // Pixels outside the canvas are skipped, so shapes may be drawn over its edge without
        // clipping first.
        if (alpha <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        float* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        const float a = std::min(1.0f, alpha * c.a);
        // The stored colour has to be weighted by its own alpha and divided by the new one to stay
        // straight. White at alpha 0.5 over an empty pixel gives outA 0.5 and red 0.5 / 0.5 = 1,
        // so it stays white and doesn't darken to grey.
        const float outA = a + p[3] * (1 - a);
        // A fully transparent colour over an empty pixel would otherwise divide by zero.
        if (outA <= 0) {
            return;
        }
        p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
        p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
        p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
        p[3] = outA;
    }

    // Makes a new texture on every call, which is why callers keep the result. By default the
    // pivot is the centre and 100 pixels make one unit.
    SpritePtr ToSprite(Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100) const {
        auto image = std::make_shared<Image>();
        image->width = width;
        image->height = height;
        image->pixels.resize(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i) {
            // Clamping comes first because a value outside 0 to 1 would wrap round in eight bits.
            // Rounding takes 0.5 to 128.
            image->pixels[i] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255));
        }
        auto sprite = std::make_shared<Sprite>();
        sprite->rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        sprite->texture = std::move(image);
        sprite->pivot = pivot;
        sprite->pixelsPerUnit = pixelsPerUnit;
        return sprite;
    }
};

// Turns a distance in pixels into alpha across a one-pixel edge: 1 at -0.5 or deeper, 0.5 on the
// edge itself and 0 from 0.5 outwards.
float Coverage(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Signed distance to a rounded rectangle centred in the canvas, inset by `inset` pixels.
float RoundedRect(const Canvas& c, float x, float y, float inset, float radius) {
    // Folds the point into one quarter and measures from the centre of the corner's circle. In a
    // canvas 100 wide with radius 10 and no inset, x = 99 at mid-height gives px = 49.5 - 40 = 9.5
    // and a distance of -0.5, just inside. Points beyond the canvas work too, which Halo relies
    // on.
    const float hw = c.width * 0.5f - inset;
    const float hh = c.height * 0.5f - inset;
    const float px = std::abs(x + 0.5f - c.width * 0.5f) - (hw - radius);
    const float py = std::abs(y + 0.5f - c.height * 0.5f) - (hh - radius);
    return std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f) - radius;
}

// Blends alpha along with the colour. t isn't clamped, so callers keep it between 0 and 1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Fills the caller's slot on the first call only. The slot is taken by reference and must outlive
// the call, so callers pass statics.
SpritePtr Cached(SpritePtr& slot, auto make) {
    if (!slot) {
        slot = make();
    }
    return slot;
}

// A white 128 px round shape given as the signed distance from its edge at a radius.
SpritePtr RoundWhite(auto distanceAt) {
    constexpr int kSize = 128;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measured from the pixel's centre to the canvas's centre, hence the half pixels.
            // Without them the shape would sit half a pixel off.
            const float r = std::hypot(x + 0.5f - kSize * 0.5f, y + 0.5f - kSize * 0.5f);
            c.Blend(x, y, {1, 1, 1, 1}, Coverage(distanceAt(r)));
        }
    }
    return c.ToSprite();
}

// Every note, hold part and burst in one picture, so the play area draws from one texture and
// its sprites batch together whatever kinds are on screen.
class Atlas {
public:
    static constexpr int kSize = 2048;
    // Empty pixels between parts, so that smooth texture sampling at a part's edge doesn't pick up
    // its neighbour.
    static constexpr int kGap = 4;

    Atlas() : canvas_(kSize, kSize) {}

    // Places a part; returns its index.
    int Add(const Canvas& part, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100) {
        if (x_ + part.width > kSize) {
            x_ = 0;
            y_ += row_ + kGap;
            row_ = 0;
        }
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                const float* from = &part.rgba[static_cast<size_t>((y * part.width + x) * 4)];
                float* to = &canvas_.rgba[static_cast<size_t>(((y_ + y) * kSize + x_ + x) * 4)];
                // Copied rather than blended, since the space is still empty and the part's
                // straight alpha must arrive unchanged.
                std::copy(from, from + 4, to);
            }
        }
        parts_.push_back({{static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(part.width),
                           static_cast<float>(part.height)},
                          pivot,
                          pixelsPerUnit});
        x_ += part.width + kGap;
        row_ = std::max(row_, part.height);
        return static_cast<int>(parts_.size()) - 1;
    }

    // The sprites, cut from one shared picture.
    std::vector<SpritePtr> Finish() const {
        const SpritePtr whole = canvas_.ToSprite();
        std::vector<SpritePtr> sprites;
        for (const Part& part : parts_) {
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = whole->texture;
            sprite->rect = part.rect;
            sprite->pivot = part.pivot;
            sprite->pixelsPerUnit = part.pixelsPerUnit;
            sprites.push_back(std::move(sprite));
        }
        return sprites;
    }

private:
    struct Part {
        Rect rect;
        Vector2 pivot;
        float pixelsPerUnit;
    };
    Canvas canvas_;
    int x_{0};
    int y_{0};
    int row_{0};
    std::vector<Part> parts_;
};

// The parts of the play area's pictures, drawn once into canvases of their own.

constexpr Color kGold = style::kGold;
constexpr Color kNight{0.04f, 0.05f, 0.1f, 1};
constexpr Color kPaper{1, 1, 1, 1};
// Room around a highlighted note for its glow.
constexpr int kGlow = 28;

// A note's face in the box (left, top, width, height) of the canvas: a gentle top-to-bottom
// gradient, a light outline and a dark keyline inside it, so it reads on any background.
void NoteFace(Canvas& c, int left, int top, int width, int height, Color base, float radius, Color outline,
              float outlineScale = 1) {
    // Only the size of this canvas is used. RoundedRect measures against a canvas, and c may be
    // larger by the glow's margin.
    Canvas box(width, height);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / static_cast<float>(height);
        // Lighter towards the top, with a soft gloss over the upper third.
        Color fill = Mix(Mix(base, kPaper, 0.22f), Mix(base, kNight, 0.28f), v);
        // The gloss is strongest at 22 % of the height, where it adds 18 % white, and is gone at 2
        // % and 42 %.
        fill = Mix(fill, kPaper, 0.18f * std::clamp(1 - std::abs(v - 0.22f) * 5, 0.0f, 1.0f));
        for (int x = 0; x < width; ++x) {
            const float d = RoundedRect(box, static_cast<float>(x), static_cast<float>(y), 0, radius);
            const float depth = -d;
            // The outline grows with the face but never falls below 4 px before scaling. A height
            // of 100 gives 9 px, or 16.2 when highlighted at 1.8, while the 36 px hold end gets
            // the minimum.
            const float line = std::max(4.0f, height * 0.09f) * outlineScale;
            Color colour = fill;
            if (depth < line) {
                colour = outline;
            } else if (depth < line + 3) {
                colour = Mix(base, kNight, 0.55f);
            }
            c.Blend(left + x, top + y, colour, Coverage(d));
        }
    }
}

// The golden halo of a highlighted note: a soft glow spreading from the note's edge.
void Halo(Canvas& c, int width, int height, float radius) {
    // Stands for the note without its margin. Taking kGlow off x and y below lines it up with the
    // face drawn later.
    Canvas box(width, height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float d =
                RoundedRect(box, static_cast<float>(x - kGlow), static_cast<float>(y - kGlow), 0, radius);
            // The glow starts 2 px inside the edge so that no gap shows under the face's soft
            // border.
            if (d > -2) {
                // Full at the edge, about 40 % after 9 px and about 5 % at kGlow, so the canvas
                // can end there without a visible cut. A slower fall-off needs a larger kGlow.
                const float glow = std::min(1.0f, std::exp(-std::max(0.0f, d) / 9.0f) * 1.1f);
                c.Blend(x, y, Mix(kGold, kPaper, 0.2f), glow);
            }
        }
    }
}

// A chevron pointing up, the flick's sign, over the middle of its face.
void Chevron(Canvas& c, int top, int height) {
    const float mid = c.width * 0.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Counted in half heights from the middle, so the limit of 2.2 lets a 100 px face
            // carry arms of 110 px to each side.
            const float u = (x + 0.5f - mid) / (height * 0.5f);
            if (std::abs(u) > 2.2f) {
                continue;
            }
            const float v = (y + 0.5f) / height;
            // The vertical distance in pixels to the chevron's centre line, which runs from 26 %
            // of the height at the tip to about 74 % at the ends of the arms.
            const float d = std::abs(v - (0.26f + std::abs(u) * 0.22f)) * height;
            // The wider dark stroke goes first. The white one then covers its middle and leaves a
            // 4 px shadow on either side.
            c.Blend(x, top + y, kNight, Coverage(d - 12) * 0.5f);
            c.Blend(x, top + y, kPaper, Coverage(d - 8));
        }
    }
}

int NoteHeight(NoteType kind) {
    return kind == NoteType::Drag ? 70 : 100;
}

Canvas NoteCanvas(NoteType kind, bool highlight, Color base) {
    const int width = 1000;
    const int height = NoteHeight(kind);
    const int margin = highlight ? kGlow : 0;
    // The glow's margin is added around the note, not taken from it, so the note stays 1000 px
    // wide. With a centred pivot, plain and highlighted notes line up when swapped.
    Canvas c(width + margin * 2, height + margin * 2);
    const float radius = height * 0.28f;
    if (highlight) {
        // Drawn before the face, which then covers the part of the glow that reaches inside the
        // note.
        Halo(c, width, height, radius);
    }
    const Color outline = highlight ? Mix(kGold, kPaper, 0.45f) : Mix(base, kPaper, 0.7f);
    NoteFace(c, margin, margin, width, height, base, radius, outline, highlight ? 1.8f : 1.0f);
    if (kind == NoteType::Flick) {
        Chevron(c, margin, height);
    }
    return c;
}

// A hold's head and end: thin bars drawn at the height they are shown, so their outline stays
// crisp.
Canvas HoldCap(bool highlight, bool end) {
    const int width = 1000;
    const int height = end ? 36 : 48;
    const int margin = highlight ? kGlow : 0;
    Canvas c(width + margin * 2, height + margin * 2);
    const Color base = end ? Mix(NoteColor(NoteType::Hold), kPaper, 0.35f) : NoteColor(NoteType::Hold);
    if (highlight) {
        // The radius must match the one given to NoteFace below, or the glow would not follow the
        // bar's corners.
        Halo(c, width, height, height * 0.45f);
    }
    const Color outline = highlight ? Mix(kGold, kPaper, 0.45f) : Mix(base, kPaper, 0.7f);
    NoteFace(c, margin, margin, width, height, base, height * 0.45f, outline);
    return c;
}

// 10 units wide like the other parts at their 100 pixels per unit, at the body's own scale. It
// changes only across, never along, so it reads the same stretched to any length: bright rails
// on both sides over a see-through fill that deepens towards the middle.
constexpr int kBodyHeight = 256;
Canvas HoldBodyCanvas(bool highlight) {
    // At 256 px for 19 / 0.844 units the body has about 11.4 px per unit, so 10 units round to 114
    // px. Play passes the same ratio as pixels per unit, and the two have to change together.
    const int width = static_cast<int>(std::lround(10 * kBodyHeight / (19 / 0.844f)));
    Canvas c(width, kBodyHeight);
    const Color base = NoteColor(NoteType::Hold);
    const Color rail = highlight ? kGold : Mix(base, kPaper, 0.6f);
    for (int x = 0; x < width; ++x) {
        // Runs from 0 at the middle to 1 at either side, which makes both halves mirror images.
        const float u = std::abs((x + 0.5f) / width - 0.5f) * 2;
        // Alpha rises from 0.38 near the middle to about 0.56 beside the dark line, so the
        // background shows through most at the centre.
        Color colour{base.r, base.g, base.b, 0.38f + 0.22f * u};
        // The bands are tested from the outside in. At 114 px wide they give a 7 px rail on each
        // side, a thin dark line next to it and a 4 px thread down the middle.
        if (u > 0.88f) {
            colour = rail;
        } else if (u > 0.83f) {
            colour = Mix(base, kNight, 0.5f);
        } else if (u < 0.04f) {
            colour = {rail.r, rail.g, rail.b, 0.45f};
        }
        for (int y = 0; y < kBodyHeight; ++y) {
            c.Blend(x, y, colour, 1);
        }
    }
    return c;
}

// A square outline with a soft glow, a faint fill and a bright centre: the picture that grows
// and turns when a note is hit.
Canvas BurstCanvas(bool perfect) {
    constexpr int kSize = 160;
    Canvas c(kSize, kSize);
    const Color colour = perfect ? Color{1.0f, 0.86f, 0.42f, 1} : style::kSky;
    const float half = kSize * 0.34f;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = std::abs(x + 0.5f - kSize * 0.5f);
            const float dy = std::abs(y + 0.5f - kSize * 0.5f);
            // The larger of the two offsets makes the distance square: negative inside, zero on an
            // outline 54.4 px from the centre.
            const float box = std::max(dx, dy) - half;
            const float frame = std::abs(box);
            // The layers go from the back to the front: glow on both sides of the outline, faint
            // fill, the crisp frame about 9 px wide, then the bright centre. Blending them in
            // another order would let the glow tint the frame.
            c.Blend(x, y, colour, std::exp(-frame / 8.0f) * 0.8f);
            if (box < 0) {
                c.Blend(x, y, colour, 0.25f);
            }
            c.Blend(x, y, Mix(colour, kPaper, 0.25f), Coverage(frame - 4.5f));
            const float r = std::hypot(dx, dy);
            c.Blend(x, y, Mix(colour, kPaper, 0.7f), std::exp(-r / 9.0f) * 0.8f);
        }
    }
    return c;
}

// A small square spark with a bright middle.
Canvas SparkCanvas(bool perfect) {
    constexpr int kSize = 28;
    Canvas c(kSize, kSize);
    const Color colour = perfect ? Color{1.0f, 0.9f, 0.55f, 1} : Color{0.6f, 0.85f, 1.0f, 1};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = std::abs(x + 0.5f - kSize * 0.5f);
            const float dy = std::abs(y + 0.5f - kSize * 0.5f);
            const float box = std::max(dx, dy) - kSize * 0.28f;
            // Inside the square the sum reaches 1.4, which Blend caps at 1. Outside, only the glow
            // is left, fading over a few pixels.
            c.Blend(x, y, colour, Coverage(box) + std::exp(-std::max(0.0f, box) / 2.5f) * 0.4f);
            c.Blend(x, y, kPaper, std::exp(-std::hypot(dx, dy) / 3.0f) * 0.8f);
        }
    }
    return c;
}

// The last index is 1 for highlighted, or for perfect in burst and spark, and 0 otherwise. The
// first index of notes and all of bad is the note kind's number.
struct PlayPictures {
    SpritePtr notes[4][2];
    SpritePtr head[2];
    SpritePtr body[2];
    SpritePtr end[2];
    SpritePtr burst[2];
    SpritePtr spark[2];
    SpritePtr bad[4];
};

// Draws everything on the first call, so that call is slow and later ones only return the
// reference. A local static is initialised once even if several threads arrive together. Parts are
// added first and kept as indices, because the sprites exist only after Finish.
const PlayPictures& Play() {
    static const PlayPictures pictures = [] {
        Atlas atlas;
        int notes[4][2];
        int head[2];
        int body[2];
        int end[2];
        int burst[2];
        int spark[2];
        int bad[4];
        for (int h = 0; h < 2; ++h) {
            for (int k = 0; k < 4; ++k) {
                const auto kind = static_cast<NoteType>(k);
                notes[k][h] = atlas.Add(NoteCanvas(kind, h == 1, NoteColor(kind)));
            }
            head[h] = atlas.Add(HoldCap(h == 1, false));
            // Its pivot at the bar's foot, under a highlight's glow.
            const Canvas cap = HoldCap(h == 1, true);
            // The highlighted cap is 36 + 2 * 28 = 92 px tall, so the pivot sits at 28 / 92, about
            // 0.3. The plain cap has no margin and uses 0, which puts the foot of both bars at the
            // same place.
            end[h] = atlas.Add(cap, {0.5f, h == 1 ? static_cast<float>(kGlow) / cap.height : 0.0f});
        }
        // The ghost a Bad leaves: the note's own shape in red.
        for (int k = 0; k < 4; ++k) {
            bad[k] = atlas.Add(NoteCanvas(static_cast<NoteType>(k), false, style::kDanger));
        }
        for (int h = 0; h < 2; ++h) {
            // Shown 19 / 0.844 units tall: the pixels per unit follow from the picture's height.
            body[h] = atlas.Add(HoldBodyCanvas(h == 1), {0.5f, 0.0f}, kBodyHeight / (19 / 0.844f));
            // For burst and spark the loop's h stands for perfect, not for highlight.
            burst[h] = atlas.Add(BurstCanvas(h == 1));
            spark[h] = atlas.Add(SparkCanvas(h == 1));
        }
        const std::vector<SpritePtr> sprites = atlas.Finish();
        PlayPictures p;
        for (int h = 0; h < 2; ++h) {
            for (int k = 0; k < 4; ++k) {
                p.notes[k][h] = sprites[static_cast<size_t>(notes[k][h])];
            }
            p.head[h] = sprites[static_cast<size_t>(head[h])];
            p.end[h] = sprites[static_cast<size_t>(end[h])];
            p.body[h] = sprites[static_cast<size_t>(body[h])];
            p.burst[h] = sprites[static_cast<size_t>(burst[h])];
            p.spark[h] = sprites[static_cast<size_t>(spark[h])];
        }
        for (int k = 0; k < 4; ++k) {
            p.bad[k] = sprites[static_cast<size_t>(bad[k])];
        }
        return p;
    }();
    return pictures;
}

} // namespace

Color NoteColor(NoteType kind) {
    switch (kind) {
    case NoteType::Click:
        return {0.36f, 0.82f, 1.0f, 1};
    case NoteType::Drag:
        return {1.0f, 0.88f, 0.36f, 1};
    case NoteType::Hold:
        return {0.40f, 0.92f, 0.85f, 1};
    case NoteType::Flick:
        return {1.0f, 0.38f, 0.5f, 1};
    }
    // White for a value outside the enum.
    return {1, 1, 1, 1};
}

// One opaque pixel, 0.01 units wide at the default scale, so its size on screen comes from the
// scale given to it.
SpritePtr LinePixel() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        Canvas c(1, 1);
        c.Blend(0, 0, {1, 1, 1, 1}, 1);
        return c.ToSprite();
    });
}

SpritePtr WhiteSquare() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        Canvas c(8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                c.Blend(x, y, {1, 1, 1, 1}, 1);
            }
        }
        return c.ToSprite();
    });
}

SpritePtr NotePicture(NoteType kind, bool highlight) {
    // The remainder keeps the index inside the array for any value of kind. The order matches the
    // casts from 0 to 3 in Play.
    return Play().notes[static_cast<size_t>(kind) % 4][highlight ? 1 : 0];
}

SpritePtr HoldHead(bool highlight) {
    return Play().head[highlight ? 1 : 0];
}

SpritePtr HoldEnd(bool highlight) {
    return Play().end[highlight ? 1 : 0];
}

SpritePtr HoldBody(bool highlight) {
    return Play().body[highlight ? 1 : 0];
}

SpritePtr Burst(bool perfect) {
    return Play().burst[perfect ? 1 : 0];
}

SpritePtr Spark(bool perfect) {
    return Play().spark[perfect ? 1 : 0];
}

SpritePtr BadFlash(NoteType kind) {
    return Play().bad[static_cast<size_t>(kind) % 4];
}

SpritePtr DifficultyBadge(int harder) {
    static SpritePtr sprites[5];
    // Values out of range take the nearest badge, so -1 gives the first and 7 the last. The limit
    // of 4, the five slots and the five colours belong together.
    const auto h = static_cast<size_t>(std::clamp(harder, 0, 4));
    return Cached(sprites[h], [&] {
        constexpr Color kColours[] = {{0.35f, 0.8f, 0.45f, 1},
                                      {0.3f, 0.6f, 0.95f, 1},
                                      {0.85f, 0.3f, 0.35f, 1},
                                      {0.35f, 0.3f, 0.35f, 1},
                                      {0.65f, 0.35f, 0.9f, 1}};
        Canvas c(192, 72);
        NoteFace(c, 0, 0, 192, 72, kColours[h], 18, Mix(kColours[h], kPaper, 0.55f));
        return c.ToSprite();
    });
}

namespace {

// A white shape of `radius`-pixel corners in a box just big enough for them, with its border set
// so sliced images stretch only its straight middle.
SpritePtr SlicedBox(int radius, auto alphaAt) {
    // Radius 10 gives a 24 px box. The border of radius + 1 takes 11 px from each side and leaves
    // 2 px in the middle to stretch, while the corners keep their shape.
    const int size = radius * 2 + 4;
    Canvas c(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d =
                RoundedRect(c, static_cast<float>(x), static_cast<float>(y), 0, static_cast<float>(radius));
            c.Blend(x, y, {1, 1, 1, 1}, alphaAt(d));
        }
    }
    // The border is set on a copy of the sprite, which goes on using the same texture.
    auto sprite = std::make_shared<Sprite>(*c.ToSprite());
    const auto edge = static_cast<float>(radius + 1);
    sprite->border = {edge, edge, edge, edge};
    return sprite;
}

} // namespace

SpritePtr RoundedBox(int radius) {
    static std::map<int, SpritePtr> sprites;
    // A radius seen for the first time gets an empty slot, which Cached then fills. Map entries
    // don't move when others are added, so the reference stays good.
    return Cached(sprites[radius], [&] { return SlicedBox(radius, [](float d) { return Coverage(d); }); });
}

SpritePtr RoundedFrame(int radius, int thickness) {
    static std::map<std::pair<int, int>, SpritePtr> sprites;
    return Cached(sprites[{radius, thickness}], [&] {
        const auto t = static_cast<float>(thickness);
        // Takes the smaller of being inside the outer edge and outside the inner one. With
        // thickness 2, d = -1 gives 1 and d = -3 gives 0, which leaves the middle clear.
        return SlicedBox(radius, [t](float d) { return std::min(Coverage(d), Coverage(-d - t)); });
    });
}

SpritePtr MenuBackdrop() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        constexpr int kWidth = 320;
        constexpr int kHeight = 180;
        Canvas c(kWidth, kHeight);
        const Color top{0.13f, 0.09f, 0.24f, 1};
        const Color bottom{0.03f, 0.04f, 0.09f, 1};
        const Color glow{0.45f, 0.18f, 0.42f, 1};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float u = (x + 0.5f) / kWidth;
                const float v = (y + 0.5f) / kHeight;
                // Mostly vertical with a lean to the right. The sum reaches 1.15 in the lower
                // right corner, so it's clamped to keep Mix from running past the bottom colour.
                Color colour = Mix(top, bottom, std::clamp(v * 0.8f + u * 0.35f, 0.0f, 1.0f));
                // A soft glow towards the upper right, where the details panel sits.
                const float g =
                    std::exp(-(std::pow((u - 0.78f) / 0.35f, 2.0f) + std::pow((v - 0.25f) / 0.4f, 2.0f)));
                colour = Mix(colour, glow, g * 0.35f);
                c.Blend(x, y, colour, 1);
            }
        }
        return c.ToSprite();
    });
}

SpritePtr PlayBackdrop() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        constexpr int kWidth = 320;
        constexpr int kHeight = 180;
        Canvas c(kWidth, kHeight);
        const Color top{0.07f, 0.06f, 0.15f, 1};
        const Color bottom{0.02f, 0.02f, 0.05f, 1};
        const Color glow{0.2f, 0.12f, 0.34f, 1};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float u = (x + 0.5f) / kWidth;
                const float v = (y + 0.5f) / kHeight;
                // The sideways lean is only a tenth each way from the middle, which can dip below
                // 0 at the upper left, hence the clamp.
                Color colour = Mix(top, bottom, std::clamp(v * 0.9f + (u - 0.5f) * 0.2f, 0.0f, 1.0f));
                const float g =
                    std::exp(-(std::pow((u - 0.5f) / 0.45f, 2.0f) + std::pow((v - 0.62f) / 0.3f, 2.0f)));
                // The glow is centred across the picture and 62 % of the way down, where it
                // replaces half of the base colour.
                colour = Mix(colour, glow, g * 0.5f);
                c.Blend(x, y, colour, 1);
            }
        }
        return c.ToSprite();
    });
}

SpritePtr ProgressFill() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        constexpr int kWidth = 256;
        Canvas c(kWidth, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Alpha climbs from about 0.45 at the left to almost 1 at the right. The picture
                // is white, so a tint gives it any colour.
                c.Blend(x, y, {1, 1, 1, 1}, 0.45f + 0.55f * (x + 0.5f) / kWidth);
            }
        }
        return c.ToSprite();
    });
}

SpritePtr SoftDot() {
    static SpritePtr sprite;
    return Cached(sprite, [] {
        constexpr int kSize = 64;
        Canvas c(kSize, kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float r = std::hypot(x + 0.5f - kSize * 0.5f, y + 0.5f - kSize * 0.5f) / (kSize * 0.5f);
                // Squaring makes the fall-off gentle at the rim: halfway out the alpha is 0.25,
                // and it reaches 0 at the edge, so the corners stay empty.
                c.Blend(x, y, {1, 1, 1, 1}, std::clamp(1 - r, 0.0f, 1.0f) * std::clamp(1 - r, 0.0f, 1.0f));
            }
        }
        return c.ToSprite();
    });
}

// The centre line is at 53.76 px, so r = 55 gives 1.24 - 3 = -1.76, inside the band, and r = 60
// gives 3.24, outside. The 128 has to match the size in RoundWhite.
SpritePtr Ring() {
    static SpritePtr sprite;
    // A band 6 px wide at 42 % of the size from the centre.
    return Cached(sprite, [] { return RoundWhite([](float r) { return std::abs(r - 128 * 0.42f) - 3; }); });
}

SpritePtr Disc() {
    static SpritePtr sprite;
    // A radius of 58.88 px leaves about 5 px clear on each side of the 128 px picture, so the soft
    // edge isn't cut off.
    return Cached(sprite, [] { return RoundWhite([](float r) { return r - 128 * 0.46f; }); });
}

} // namespace tovi::pictures

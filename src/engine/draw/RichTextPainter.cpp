// The rich-text half of TextPainter: styles parsed from the tags, glyphs measured once per
// layout in the box's units, lines broken as plain text breaks them.
#include "engine/draw/TextGeometry.hpp"
#include "engine/draw/TextPainter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi {
namespace {

using text_geometry::Apply;
using text_geometry::IsWide;

// Marks a line without a break point so far; no glyph index reaches this value.
constexpr size_t kNone = std::numeric_limits<size_t>::max();
// Box units a line may stand out of its box and still show.
constexpr float kSlack = 0.5f;

// Clamps before scaling, so 1.2 becomes 255 instead of wrapping round; 0.5 gives 127.5 and rounds
// to 128.
uint8_t Channel(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// Fills faces, then glyphs, then lines, in that order, since a glyph holds the index of its face
// and AddRichLine reads both. Returns false, with no lines made, when no style has font metrics.
bool TextPainter::LayoutRich(const TextBlock& block, float pixelsPerUnit) {
    ParseRichText(block.text, rich_);
    richFaces_.clear();
    richGlyphs_.clear();
    richLines_.clear();
    // Pushes a face even when it has no metrics, so richFaces_[r] stays the face of rich_.runs[r].
    const auto addFace = [&](const RichStyle& style) {
        RichFace face;
        const float size = style.size.value_or(block.fontSize);
        face.bold = style.bold;
        face.raster = GlyphAtlas::RasterSize(size * pixelsPerUnit);
        if (face.raster > 0) {
            // Turns raster pixels into box units: for a size of 20 rasterised at 30, k is 2/3 and
            // an advance of 15 pixels becomes 10 units.
            face.k = size / static_cast<float>(face.raster);
            face.metrics = atlas_.Metrics(face.raster, face.bold);
        }
        face.color = block.color;
        if (style.color) {
            const Color& c = *style.color;
            // A tag's colour replaces the block's, but its alpha multiplies, so a fading block
            // fades its coloured runs too: 0.5 over a block alpha of 200 gives 100.
            face.color = {Channel(c.r), Channel(c.g), Channel(c.b),
                          static_cast<uint8_t>(std::lround(c.a * static_cast<float>(block.color.a)))};
        }
        richFaces_.push_back(face);
        return face.metrics != nullptr;
    };
    bool any = false;
    for (const RichRun& run : rich_.runs) {
        // addFace stands left of the ||, so it runs for every run. The other way round, the first
        // success would skip later faces and shift the indices.
        any = addFace(run.style) || any;
    }
    // The text's own style, for a text without runs.
    any = addFace({}) || any;
    if (!any) {
        return false;
    }

    for (size_t r = 0; r < rich_.runs.size(); ++r) {
        const RichRun& run = rich_.runs[r];
        const RichFace& face = richFaces_[r];
        // Starts anew with each run, so no kerning is taken between glyphs of two runs, whose
        // faces may differ.
        char32_t previous = 0;
        // The loop has no step of its own: NextCodePoint moves at past what it reads.
        for (size_t at = run.begin; at < run.end;) {
            RichGlyph glyph;
            glyph.c = NextCodePoint(rich_.text, at);
            glyph.face = static_cast<uint32_t>(r);
            // Line ends are stored unmeasured, because the line breaking below looks for them
            // among the glyphs.
            if (face.metrics != nullptr && glyph.c != '\n' && glyph.c != '\r') {
                if (const Glyph* drawn = atlas_.Get(face.raster, glyph.c, face.bold)) {
                    glyph.advance = drawn->advance * face.k;
                }
                if (previous != 0) {
                    glyph.kern = atlas_.Kerning(face.raster, previous, glyph.c, face.bold) * face.k;
                }
                previous = glyph.c;
            }
            richGlyphs_.push_back(glyph);
        }
    }

    // Without wrapping, or in a box without width, the limit is infinite and only newlines break
    // lines.
    const float maxWidth =
        block.wrap && block.box.width > 0 ? block.box.width : std::numeric_limits<float>::infinity();
    const size_t count = richGlyphs_.size();
    size_t lineBegin = 0;
    float width = 0;
    // breakEnd is where the line would stop and breakResume where the next would start. For a
    // space at 7 they are 7 and 8, so the space belongs to neither line.
    size_t breakEnd = kNone;
    size_t breakResume = 0;
    for (size_t i = 0; i < count; ++i) {
        const RichGlyph& glyph = richGlyphs_[i];
        const char32_t c = glyph.c;
        if (c == '\n') {
            AddRichLine(lineBegin, i, width);
            lineBegin = i + 1;
            width = 0;
            breakEnd = kNone;
            continue;
        }
        if (c == '\r') {
            continue;
        }
        // A wide character may be parted from what stands before it, without a space; the end of
        // the loop allows a break after it as well.
        if (IsWide(c) && i > lineBegin) {
            breakEnd = i;
            breakResume = i;
        }
        float advance = glyph.advance + (i > lineBegin ? glyph.kern : 0);
        // A space never starts a new line but hangs over the edge, and a line's first glyph stays
        // however narrow the box. With a limit of 50 and advances of 10, "abc defg" overflows at
        // e: the line "abc" closes with width 30 and the next starts at d.
        if (width + advance > maxWidth && i > lineBegin && c != ' ') {
            if (breakEnd != kNone && breakEnd > lineBegin) {
                // Measured again, because width already counts the glyphs after the break.
                AddRichLine(lineBegin, breakEnd, RichWidth(lineBegin, breakEnd));
                lineBegin = breakResume;
                width = RichWidth(lineBegin, i);
            } else {
                // No usable break, as in one long word: the line is cut just before this glyph.
                AddRichLine(lineBegin, i, width);
                lineBegin = i;
                width = 0;
            }
            breakEnd = kNone;
            // If the glyph now opens the line, its kern no longer counts.
            advance = glyph.advance + (i > lineBegin ? glyph.kern : 0);
        }
        width += advance;
        if (c == ' ') {
            breakEnd = i;
            breakResume = i + 1;
        } else if (IsWide(c)) {
            breakEnd = i + 1;
            breakResume = i + 1;
        }
    }
    // Added even when empty, so a text ending in a newline gets its last blank line and richLines_
    // holds at least one line.
    AddRichLine(lineBegin, count, width);
    return true;
}

// Leaves out the first glyph's kern, which belongs to a pair split by the break. PaintRich moves
// its pen by the same rule; if the two differed, centred and right-aligned lines would sit off
// their place.
float TextPainter::RichWidth(size_t begin, size_t end) const {
    float width = 0;
    for (size_t i = begin; i < end; ++i) {
        width += richGlyphs_[i].advance + (i > begin ? richGlyphs_[i].kern : 0);
    }
    return width;
}

// Takes the largest ascent, height and skip separately, so in a line of mixed sizes they may come
// from different faces.
void TextPainter::AddRichLine(size_t begin, size_t end, float width) {
    RichLine line{begin, end, width, 0, 0, 0};
    const auto take = [&](const RichFace& face) {
        if (face.metrics != nullptr) {
            line.ascent = std::max(line.ascent, face.metrics->ascent * face.k);
            line.height = std::max(line.height, face.metrics->height * face.k);
            line.skip = std::max(line.skip, face.metrics->lineSkip * face.k);
        }
    };
    for (size_t i = begin; i < end; ++i) {
        if (richGlyphs_[i].c != '\r') {
            take(richFaces_[richGlyphs_[i].face]);
        }
    }
    if (line.height == 0) {
        // An empty line is as tall as the style it stands in.
        if (begin < richGlyphs_.size()) {
            // An empty line begins at the newline that ends it, or past the last glyph, where the
            // final glyph's face serves instead.
            take(richFaces_[richGlyphs_[begin].face]);
        } else if (!richGlyphs_.empty()) {
            take(richFaces_[richGlyphs_.back().face]);
        }
        if (line.height == 0) {
            // The block's own style was pushed last, so it covers a text without glyphs.
            take(richFaces_.back());
        }
    }
    richLines_.push_back(line);
}

// Each line but the last counts its skip, the last its height: two lines of skip 24 and height 20
// make 44.
float TextPainter::RichHeight() const {
    float height = 0;
    for (size_t i = 0; i + 1 < richLines_.size(); ++i) {
        height += richLines_[i].skip;
    }
    return richLines_.empty() ? 0 : height + richLines_.back().height;
}

void TextPainter::PaintRich(DrawList& list, const TextBlock& block, const AffineMatrix& toPixels,
                            float pixelsPerUnit) {
    if (!LayoutRich(block, pixelsPerUnit)) {
        return;
    }
    const float blockHeight = RichHeight();
    const Rect& box = block.box;
    const float top = text_geometry::BlockTop(box, block.alignment, blockHeight);
    // The remainder is the column: 0 left, 1 centre, 2 right.
    const int column = static_cast<int>(block.alignment) % 3;
    const bool snap = toPixels.m[0][1] == 0 && toPixels.m[1][0] == 0;
    float lineTop = top;
    for (size_t l = 0; l < richLines_.size(); ++l) {
        const RichLine& line = richLines_[l];
        float x0 = box.x;
        if (column == 1) {
            x0 = box.x + (box.width - line.width) / 2;
        } else if (column == 2) {
            x0 = box.x + box.width - line.width;
        }
        Vector2 offset{0, 0};
        if (snap) {
            const Vector2 origin = Apply(toPixels, x0, lineTop, {0, 0});
            // One offset for the whole line moves its origin to a whole pixel and keeps the
            // spacing of its glyphs: an origin at 10.3 is shifted by -0.3.
            offset = {std::round(origin.x) - origin.x, std::round(origin.y) - origin.y};
        }
        const float baseline = lineTop - line.ascent;
        // Lines that leave the box are left out, as a scrolled view needs.
        const bool fits = box.height <= 0 ||
                          (lineTop <= box.y + box.height + kSlack && lineTop - line.height >= box.y - kSlack);
        float pen = 0;
        // A line that does not fit draws nothing, yet lineTop still moves past it, so the others
        // keep their places.
        for (size_t i = line.begin; i < line.end && fits; ++i) {
            const RichGlyph& glyph = richGlyphs_[i];
            const RichFace& face = richFaces_[glyph.face];
            if (face.metrics == nullptr || glyph.c == '\r') {
                continue;
            }
            if (i > line.begin) {
                pen += glyph.kern;
            }
            const Glyph* drawn = atlas_.Get(face.raster, glyph.c, face.bold);
            if (drawn != nullptr && drawn->page != 0 && face.color.a > 0) {
                // Faces of different sizes share the line's baseline: with a line ascent of 16, a
                // face of ascent 8 starts 8 units below lineTop.
                const float glyphTop = baseline + face.metrics->ascent * face.k;
                const float left = x0 + pen + drawn->left * face.k;
                const float right = left + drawn->width * face.k;
                const float bottom = glyphTop - drawn->height * face.k;
                const Vector2 corners[4] = {
                    Apply(toPixels, left, glyphTop, offset), Apply(toPixels, right, glyphTop, offset),
                    Apply(toPixels, right, bottom, offset), Apply(toPixels, left, bottom, offset)};
                const Vector2 uv[4] = {{drawn->u0, drawn->v0},
                                       {drawn->u1, drawn->v0},
                                       {drawn->u1, drawn->v1},
                                       {drawn->u0, drawn->v1}};
                list.AddQuad(drawn->page, corners, uv, face.color);
            }
            pen += glyph.advance;
        }
        if (l + 1 == richLines_.size()) {
            caret_ = {true, x0 + pen, lineTop, line.height};
        }
        lineTop -= line.skip;
    }
}

} // namespace tovi

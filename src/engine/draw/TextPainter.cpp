/*
 * Splits UTF-8 text into lines and turns them into glyph quads in a draw list, or reports their
 * size from the same layout. Measure and Paint each pick a raster size for the scale at hand, have
 * Layout fill lines_ with byte ranges and widths in raster pixels, and scale those back to the
 * block's units. lines_ is overwritten by the next plain layout, so its content is good only right
 * after one. Rich text branches off to a layout of its own. Paint also leaves the caret and
 * selection edges in caret_.
 */
#include "engine/draw/TextPainter.hpp"

#include "engine/draw/TextGeometry.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace tovi {
using text_geometry::Apply;
using text_geometry::IsWide;

// Needs at < text.size(), and moves at past what it read. The bytes E2 80 A6 give 2, then 0x80,
// then 0x2026. A stray lead byte or a sequence cut short yields 0xFFFD.
char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed, so the next call starts on it and an
        // ordinary character after a damaged one survives.
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

TextPainter::TextPainter(GlyphAtlas& atlas) : atlas_(atlas) {
    lines_.reserve(64);
    richLines_.reserve(64);
}

// Result in raster pixels. A previous of 0 means the start of a run, without kerning; a glyph the
// atlas can't give adds no advance of its own.
float TextPainter::Advance(int rasterSize, char32_t previous, char32_t c) {
    const Glyph* glyph = atlas_.Get(rasterSize, c);
    const float kerning = previous != 0 ? atlas_.Kerning(rasterSize, previous, c) : 0.0f;
    return kerning + (glyph != nullptr ? glyph->advance : 0.0f);
}

constexpr char32_t kEllipsis = 0x2026;

// Makes exactly one line of the text before the first newline. A first pass measures it whole; if
// it is too wide, or a newline follows, a second pass keeps the characters that fit beside the
// ellipsis. With maxWidth 100 and an ellipsis of 12, they get 88. When not even one fits, the
// ellipsis stands alone.
void TextPainter::CutToWidth(const TextBlock& block, int rasterSize, float maxWidth) {
    const std::string_view text = block.text;
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end;
    float width = 0;
    char32_t previous = 0;
    for (size_t at = 0; at < end;) {
        const char32_t c = NextCodePoint(text, at);
        width += Advance(rasterSize, previous, c);
        previous = c;
    }
    if (width <= maxWidth && end == text.size()) {
        lines_.push_back({0, end, width, false});
        return;
    }
    const float room = maxWidth - Advance(rasterSize, 0, kEllipsis);
    width = 0;
    previous = 0;
    size_t cut = 0;
    for (size_t at = 0; at < end;) {
        const char32_t c = NextCodePoint(text, at);
        const float advance = Advance(rasterSize, previous, c);
        if (width + advance > room) {
            break;
        }
        width += advance;
        previous = c;
        cut = at;
    }
    // No space left before the ellipsis.
    while (cut > 0 && text[cut - 1] == ' ') {
        --cut;
    }
    // The byte range leaves the ellipsis out, as it is not in the text; the last field tells Paint
    // to draw it.
    lines_.push_back({0, cut, width + Advance(rasterSize, 0, kEllipsis), true});
}

// False means the raster size has no metrics; after true the callers dereference them unchecked.
// unitsPerPixel turns the box width into raster pixels, the unit of all widths here.
bool TextPainter::Layout(const TextBlock& block, int rasterSize, float unitsPerPixel) {
    lines_.clear();
    if (atlas_.Metrics(rasterSize) == nullptr) {
        return false;
    }
    if (block.ellipsis && block.box.width > 0) {
        CutToWidth(block, rasterSize, block.box.width / unitsPerPixel);
        return true;
    }
    const std::string_view text = block.text;
    const float maxWidth = block.wrap && block.box.width > 0 ? block.box.width / unitsPerPixel
                                                             : std::numeric_limits<float>::infinity();
    const auto measure = [&](size_t from, size_t to) {
        float width = 0;
        char32_t previous = 0;
        for (size_t at = from; at < to;) {
            const char32_t c = NextCodePoint(text, at);
            width += Advance(rasterSize, previous, c);
            previous = c;
        }
        return width;
    };

    size_t lineBegin = 0;
    float width = 0;
    char32_t previous = 0;
    // The last place the line may end (exclusive) and where the next one then begins.
    size_t breakEnd = std::string_view::npos;
    size_t breakResume = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        if (c == '\n') {
            lines_.push_back({lineBegin, start, width});
            lineBegin = at;
            width = 0;
            previous = 0;
            breakEnd = std::string_view::npos;
            continue;
        }
        // Carriage returns take no width but stay in the line's byte range, so caret and selection
        // offsets still match the text.
        if (c == '\r') {
            continue;
        }
        if (IsWide(c) && start > lineBegin) {
            breakEnd = start;
            breakResume = start;
        }
        float advance = Advance(rasterSize, previous, c);
        // Wraps before c. With glyphs 10 wide and a limit of 40, "ab cd" overflows at d: the line
        // "ab" ends at byte 2, the next begins at 3 and already holds c, width 10. Requiring start
        // > lineBegin puts at least one character on a line, however narrow the box. A space never
        // wraps; it may hang past the edge.
        if (width + advance > maxWidth && start > lineBegin && c != ' ') {
            if (breakEnd != std::string_view::npos && breakEnd > lineBegin) {
                // Measured again, since width also counts the space and the characters after the
                // break.
                lines_.push_back({lineBegin, breakEnd, measure(lineBegin, breakEnd)});
                // Here c itself opens the new line, so it must not be kerned against the last
                // character of the old one.
                if (breakResume == start) {
                    previous = 0;
                }
                lineBegin = breakResume;
                width = measure(lineBegin, start);
            } else {
                // No usable break on this line, so the word is split just before c.
                lines_.push_back({lineBegin, start, width});
                lineBegin = start;
                width = 0;
                previous = 0;
            }
            breakEnd = std::string_view::npos;
            advance = Advance(rasterSize, previous, c);
        }
        width += advance;
        previous = c;
        if (c == ' ') {
            // The space belongs to neither line: the old one ends before it and the new one
            // resumes after it.
            breakEnd = start;
            breakResume = at;
        } else if (IsWide(c)) {
            breakEnd = at;
            breakResume = at;
        }
    }
    // Pushed even for empty text, so lines_ is never empty and the callers' size() - 1 can't wrap
    // around.
    lines_.push_back({lineBegin, text.size(), width});
    return true;
}

Vector2 TextPainter::Measure(const TextBlock& block, float pixelsPerUnit) {
    if (block.richText) {
        if (!LayoutRich(block, pixelsPerUnit)) {
            return {};
        }
        float widest = 0;
        for (const RichLine& line : richLines_) {
            widest = std::max(widest, line.width);
        }
        return {widest, RichHeight()};
    }
    const int raster = GlyphAtlas::RasterSize(block.fontSize * pixelsPerUnit);
    if (raster == 0) {
        return {};
    }
    // Block units per raster pixel: a font size of 20 rasterised at 30 gives 20 / 30.
    const float k = block.fontSize / static_cast<float>(raster);
    if (!Layout(block, raster, k)) {
        return {};
    }
    const FontMetrics& metrics = *atlas_.Metrics(raster);
    float widest = 0;
    for (const Line& line : lines_) {
        widest = std::max(widest, line.width);
    }
    const float height = static_cast<float>(lines_.size() - 1) * metrics.lineSkip + metrics.height;
    return {widest * k, height * k};
}

void TextPainter::Paint(DrawList& list, const TextBlock& block, const AffineMatrix& toPixels) {
    // Reset before the early returns, so a block that paints nothing doesn't keep the previous
    // block's caret.
    caret_ = {};
    if (block.color.a == 0) {
        return;
    }
    // The length in pixels of one unit along the local y axis, which rotation leaves unchanged.
    const float pixelsPerUnit = std::hypot(toPixels.m[0][1], toPixels.m[1][1]);
    if (block.richText) {
        PaintRich(list, block, toPixels, pixelsPerUnit);
        return;
    }
    const int raster = GlyphAtlas::RasterSize(block.fontSize * pixelsPerUnit);
    if (raster == 0) {
        return;
    }
    const float k = block.fontSize / static_cast<float>(raster);
    if (!Layout(block, raster, k)) {
        return;
    }
    const FontMetrics& metrics = *atlas_.Metrics(raster);
    const float blockHeight = (static_cast<float>(lines_.size() - 1) * metrics.lineSkip + metrics.height) * k;
    const Rect& box = block.box;
    const float top = text_geometry::BlockTop(box, block.alignment, blockHeight);
    // 0 left, 1 centre, 2 right; this relies on TextAnchor's values running in that order within
    // each row.
    const int column = static_cast<int>(block.alignment) % 3;
    // Unrotated text lands on whole pixels so glyphs drawn at their own size stay sharp.
    const bool snap = toPixels.m[0][1] == 0 && toPixels.m[1][0] == 0;
    std::optional<std::pair<float, float>> selection;

    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const float lineTop = top - static_cast<float>(i) * metrics.lineSkip * k;
        float x0 = box.x;
        if (column == 1) {
            x0 = box.x + (box.width - line.width * k) / 2;
        } else if (column == 2) {
            x0 = box.x + box.width - line.width * k;
        }
        Vector2 offset{0, 0};
        if (snap) {
            const Vector2 origin = Apply(toPixels, x0, lineTop, {0, 0});
            // One offset for the whole line: an origin at 10.3 shifts every glyph by -0.3, keeping
            // their spacing.
            offset = {std::round(origin.x) - origin.x, std::round(origin.y) - origin.y};
        }
        float pen = 0;
        char32_t previous = 0;
        const auto paintGlyph = [&](char32_t c) {
            if (previous != 0) {
                pen += atlas_.Kerning(raster, previous, c);
            }
            previous = c;
            const Glyph* glyph = atlas_.Get(raster, c);
            if (glyph == nullptr) {
                return;
            }
            // Page 0 marks a glyph without a picture, which only moves the pen.
            if (glyph->page != 0) {
                const float left = x0 + (pen + glyph->left) * k;
                const float right = left + glyph->width * k;
                const float bottom = lineTop - glyph->height * k;
                const Vector2 corners[4] = {
                    Apply(toPixels, left, lineTop, offset), Apply(toPixels, right, lineTop, offset),
                    Apply(toPixels, right, bottom, offset), Apply(toPixels, left, bottom, offset)};
                const Vector2 uv[4] = {{glyph->u0, glyph->v0},
                                       {glyph->u1, glyph->v0},
                                       {glyph->u1, glyph->v1},
                                       {glyph->u0, glyph->v1}};
                list.AddQuad(glyph->page, corners, uv, block.color);
            }
            pen += glyph->advance;
        };
        // The caret and the selection's edges where they fall on this line.
        std::optional<float> left;
        std::optional<float> right;
        // Compares byte offsets at character starts, before kerning is added. Where two lines
        // share a boundary offset, the later line's caret replaces the earlier one's.
        const auto mark = [&](size_t at) {
            const float x = x0 + pen * k;
            if (at == block.caretAt) {
                caret_ = {true, x, lineTop, metrics.height * k};
            }
            if (at == block.selectionBegin) {
                left = x;
            }
            if (at == block.selectionEnd) {
                right = x;
            }
        };
        for (size_t at = line.begin; at < line.end;) {
            mark(at);
            const char32_t c = NextCodePoint(block.text, at);
            if (c != '\r') {
                paintGlyph(c);
            }
        }
        mark(line.end);
        if (line.cut) {
            previous = 0;
            paintGlyph(kEllipsis);
        }
        // Without a requested caret, or when its offset was not met on any line, as past an
        // ellipsis, the caret goes to the end of the last line.
        if (i + 1 == lines_.size() && (block.caretAt == std::string_view::npos || !caret_.found)) {
            caret_ = {true, x0 + pen * k, lineTop, metrics.height * k};
        }
        // Both edges must fall on this same line.
        if (left && right && block.selectionBegin < block.selectionEnd) {
            selection = {*left, *right};
        }
    }
    // Stored only after the loop, because each assignment to caret_ replaces the whole struct and
    // would wipe the selection.
    if (selection) {
        caret_.selection = true;
        caret_.selectionLeft = selection->first;
        caret_.selectionRight = selection->second;
    }
}

} // namespace tovi

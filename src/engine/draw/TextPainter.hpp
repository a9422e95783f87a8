// Lays a UTF-8 text out in a box and appends its glyph quads to a draw list: lines break at
// '\n' and, when wrapping, before a word that would cross the box's right edge (or between two
// CJK characters, or inside a word longer than the box); each line is aligned in the box, and
// the block of lines is placed at the box's top, middle or bottom. A text that must stay on one
// line is cut with an ellipsis instead.
#pragma once

#include "engine/Matrix.hpp"
#include "engine/RichText.hpp"
#include "engine/Sprite.hpp"
#include "engine/TextMesh.hpp"
#include "engine/draw/DrawList.hpp"
#include "engine/draw/GlyphAtlas.hpp"

#include <string_view>
#include <vector>

namespace tovi {

struct TextBlock {
    std::string_view text;
    // Em size in the box's units.
    float fontSize{28};
    // The box in its own units, y up; a zero-size box places the text around its corner point.
    Rect box;
    TextAnchor alignment{TextAnchor::MiddleCenter};
    bool wrap{false};
    // One line, cut with an ellipsis where it would cross the box's right edge.
    bool ellipsis{false};
    Rgba8 color{255, 255, 255, 255};
    // The text carries colour, size and bold tags (engine/RichText.hpp); lines take the height of
    // their largest size and share one baseline. A rich text wraps or runs on, never cut; in a box
    // with a height, lines that do not fit in it wholly are left out.
    bool richText{false};
    // An input field's caret and selection, as byte offsets into text: Paint reports where they
    // fall (a caret of npos stands after the last character). Plain text only.
    size_t caretAt{std::string_view::npos};
    size_t selectionBegin{0};
    size_t selectionEnd{0};
};

class TextPainter {
public:
    explicit TextPainter(GlyphAtlas& atlas);

    // toPixels: from the box's units to output pixels (y down).
    void Paint(DrawList& list, const TextBlock& block, const AffineMatrix& toPixels);

    // Where the caret of the text painted last stands, in the box's units: the pen at the block's
    // caretAt (or after its last character), the top of that line and the line's height; and the
    // selection's left and right edges when it lies on one line. Not found when nothing could be
    // laid out.
    struct Caret {
        bool found{false};
        float x{0};
        float top{0};
        float height{0};
        bool selection{false};
        float selectionLeft{0};
        float selectionRight{0};
    };
    const Caret& caret() const { return caret_; }

    // Width and height of the laid-out block in the box's units (for tests and the message box).
    Vector2 Measure(const TextBlock& block, float pixelsPerUnit);

private:
    struct Line {
        size_t begin{0};
        size_t end{0};
        float width{0};
        // An ellipsis follows the line's text.
        bool cut{false};
    };
    // Fills lines_ in raster pixels; false when nothing can be drawn at this size.
    bool Layout(const TextBlock& block, int rasterSize, float unitsPerPixel);
    void CutToWidth(const TextBlock& block, int rasterSize, float maxWidth);
    float Advance(int rasterSize, char32_t previous, char32_t c);

    // Rich text, laid out in the box's units.
    struct RichFace {
        int raster{0};
        bool bold{false};
        // Box units per raster pixel.
        float k{0};
        const FontMetrics* metrics{nullptr};
        Rgba8 color{};
    };
    struct RichGlyph {
        char32_t c{0};
        uint32_t face{0};
        float advance{0};
        // Kerning with the glyph before it in the same run.
        float kern{0};
    };
    struct RichLine {
        size_t begin{0};
        size_t end{0};
        float width{0};
        float ascent{0};
        float height{0};
        float skip{0};
    };
    bool LayoutRich(const TextBlock& block, float pixelsPerUnit);
    void AddRichLine(size_t begin, size_t end, float width);
    float RichWidth(size_t begin, size_t end) const;
    float RichHeight() const;
    void PaintRich(DrawList& list, const TextBlock& block, const AffineMatrix& toPixels, float pixelsPerUnit);

    GlyphAtlas& atlas_;
    std::vector<Line> lines_;
    Caret caret_;
    RichText rich_;
    std::vector<RichFace> richFaces_;
    std::vector<RichGlyph> richGlyphs_;
    std::vector<RichLine> richLines_;
};

// The next code point of UTF-8 text from at, moving at past it; malformed bytes read as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at);

} // namespace tovi

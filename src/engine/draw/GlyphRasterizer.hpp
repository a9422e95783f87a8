// Renders a font's glyphs for the glyph atlas: the text drawing's only tie to a font library
// (SDL_ttf in engine/sdl).
#pragma once

#include <cstdint>

namespace tovi {

struct FontMetrics {
    float ascent{0};
    float height{0};
    float lineSkip{0};
};

// A glyph's picture: white RGBA with the coverage in alpha, rows from the top, valid until the
// next call.
struct RenderedGlyph {
    const uint8_t* pixels{nullptr};
    int width{0};
    int height{0};
    int pitch{0};
    float advance{0};
    // The glyph's left bearing, where its picture begins relative to the pen when negative.
    int minX{0};
};

class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;

    // The face at pixelSize (bold: the font's own, emboldened); false when it cannot be opened
    // (said once in the log).
    virtual bool Open(int pixelSize, bool bold, FontMetrics& metrics, bool& kerning) = 0;
    virtual float Kerning(int pixelSize, bool bold, char32_t previous, char32_t next) = 0;
    // The glyph of an opened face; false when the font has nothing to draw for it (its advance
    // may still be set).
    virtual bool Render(int pixelSize, bool bold, char32_t codePoint, RenderedGlyph& glyph) = 0;
};

} // namespace tovi

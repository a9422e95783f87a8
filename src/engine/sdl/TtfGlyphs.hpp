// The glyph atlas's rasterizer: SDL_ttf over the default font (FontLookup), one face a pixel
// size and weight. Keeps the font engine started while it lives.
#pragma once

#include "engine/draw/GlyphRasterizer.hpp"
#include "engine/sdl/FontLookup.hpp"
#include "engine/sdl/SdlSystem.hpp"

#include <SDL_ttf.h>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tovi {

class TtfGlyphs final : public GlyphRasterizer {
public:
    // Without a font every face fails to open.
    explicit TtfGlyphs(std::optional<FontFile> font = DefaultFont());
    ~TtfGlyphs() override;
    TtfGlyphs(const TtfGlyphs&) = delete;
    TtfGlyphs& operator=(const TtfGlyphs&) = delete;

    bool Open(int pixelSize, bool bold, FontMetrics& metrics, bool& kerning) override;
    float Kerning(int pixelSize, bool bold, char32_t previous, char32_t next) override;
    bool Render(int pixelSize, bool bold, char32_t codePoint, RenderedGlyph& glyph) override;

private:
    TTF_Font* Font(int pixelSize, bool bold) const;

    SdlSubsystem fonts_;
    std::optional<FontFile> font_;
    std::unordered_map<int, TTF_Font*> faces_;
    bool failed_{false};
    // The glyph rendered last, in RGBA.
    SDL_Surface* rendered_{nullptr};
};

} // namespace tovi

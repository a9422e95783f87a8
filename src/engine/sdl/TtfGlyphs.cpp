/*
 * Opens font faces through SDL_ttf and turns single code points into RGBA bitmaps with their
 * metrics. Open must succeed for a pixel size and weight before Kerning or Render can use that
 * pair; until then Kerning gives 0 and Render fails. Both find the face in the table that Open
 * fills, and the destructor closes what is left there.
 */
#include "engine/sdl/TtfGlyphs.hpp"

#include "engine/Log.hpp"

#include <algorithm>

namespace tovi {
namespace {

// The low bit holds the weight, so no two pairs share a key: 24 regular gives 48, 24 bold gives
// 49.
int FaceKey(int pixelSize, bool bold) {
    return pixelSize * 2 + (bold ? 1 : 0);
}

} // namespace

TtfGlyphs::TtfGlyphs(std::optional<FontFile> font) : fonts_(0, true), font_(std::move(font)) {}

// This body runs before the members are destroyed, so the font engine that fonts_ holds is still
// up while the faces close.
TtfGlyphs::~TtfGlyphs() {
    SDL_FreeSurface(rendered_);
    for (auto& [key, face] : faces_) {
        TTF_CloseFont(face);
    }
}

TTF_Font* TtfGlyphs::Font(int pixelSize, bool bold) const {
    const auto it = faces_.find(FaceKey(pixelSize, bold));
    return it != faces_.end() ? it->second : nullptr;
}

bool TtfGlyphs::Open(int pixelSize, bool bold, FontMetrics& metrics, bool& kerning) {
    if (!font_) {
        return false;
    }
    TTF_Font* face = TTF_OpenFontIndex(font_->path.c_str(), pixelSize, font_->index);
    if (face == nullptr) {
        if (!failed_) {
            Log::Warning("Cannot open the font " + font_->path + ": " + TTF_GetError());
            failed_ = true;
        }
        return false;
    }
    if (bold) {
        TTF_SetFontStyle(face, TTF_STYLE_BOLD);
    }
    metrics.ascent = static_cast<float>(TTF_FontAscent(face));
    metrics.height = static_cast<float>(TTF_FontHeight(face));
    metrics.lineSkip = static_cast<float>(TTF_FontLineSkip(face));
    kerning = TTF_GetFontKerning(face) != 0;
    // Opening the same size and weight again replaces the old face, which would leak if the slot
    // were simply overwritten.
    TTF_Font*& slot = faces_[FaceKey(pixelSize, bold)];
    TTF_CloseFont(slot);
    slot = face;
    return true;
}

float TtfGlyphs::Kerning(int pixelSize, bool bold, char32_t previous, char32_t next) {
    TTF_Font* face = Font(pixelSize, bold);
    return face != nullptr ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face, previous, next)) : 0.0f;
}

bool TtfGlyphs::Render(int pixelSize, bool bold, char32_t codePoint, RenderedGlyph& glyph) {
    TTF_Font* face = Font(pixelSize, bold);
    if (face == nullptr) {
        return false;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(face, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        glyph.advance = static_cast<float>(advance);
        glyph.minX = minX;
    }
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face, codePoint, {255, 255, 255, 255});
    if (rendered == nullptr) {
        return false;
    }
    // glyph.pixels points into rendered_, so a caller must copy the pixels before a later Render
    // gets here or this object goes away.
    SDL_FreeSurface(rendered_);
    rendered_ = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rendered_ == nullptr) {
        return false;
    }
    glyph.pixels = static_cast<const uint8_t*>(rendered_->pixels);
    glyph.width = rendered_->w;
    glyph.height = rendered_->h;
    glyph.pitch = rendered_->pitch;
    return true;
}

} // namespace tovi

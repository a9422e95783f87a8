/*
 * Rasterises glyphs on demand and packs them into shared texture pages. Get looks a glyph up by
 * size, weight and code point, or renders it with a face from FaceFor, finds room through Place
 * and copies it into a page's surface; Flush uploads the changed part to the texture. When Place
 * fails the atlas is marked full, and the next StartFrame empties it. A frame thus runs
 * StartFrame, its Get calls, Flush and then the drawing, and glyph pointers must not be kept past
 * StartFrame or Clear.
 */
#include "engine/sdl/GlyphAtlas.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// The size sits from bit 32 up, the weight in bit 31 and the code point below: a bold A (0x41) at
// 16 pixels gives 0x1080000041.
uint64_t GlyphKey(int pixelSize, char32_t codePoint, bool bold) {
    // Code points end below bit 21.
    return (static_cast<uint64_t>(pixelSize) << 32) | (bold ? 1u << 31 : 0u) | codePoint;
}

void Grow(SDL_Rect& dirty, const SDL_Rect& add) {
    // An empty rectangle is replaced, not joined, or its corner would stretch the result.
    // Otherwise {1, 1, 10, 12} and {12, 1, 8, 12} join to {1, 1, 19, 12}.
    if (dirty.w == 0 || dirty.h == 0) {
        dirty = add;
        return;
    }
    const int x0 = std::min(dirty.x, add.x);
    const int y0 = std::min(dirty.y, add.y);
    const int x1 = std::max(dirty.x + dirty.w, add.x + add.w);
    const int y1 = std::max(dirty.y + dirty.h, add.y + add.h);
    dirty = {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer, std::optional<FontFile> font)
    : renderer_(renderer), font_(std::move(font)) {
    glyphs_.reserve(1024);
    pages_.reserve(kMaxPages);
}

// Has to run before the renderer and SDL_ttf are shut down, since it destroys textures and closes
// fonts.
GlyphAtlas::~GlyphAtlas() {
    Clear();
    for (auto& [size, face] : faces_) {
        TTF_CloseFont(face.font);
    }
}

int GlyphAtlas::RasterSize(float pixels) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(pixels >= 1.0f)) {
        return 0;
    }
    if (pixels <= 32.0f) {
        return static_cast<int>(std::lround(pixels));
    }
    // Sixteen steps per doubling: about 4 % apart.
    const double step = std::round(16.0 * std::log2(static_cast<double>(pixels)));
    // A size of 50 is step 90.3, rounded to 90, and comes back as 49, so nearby sizes share faces
    // and glyphs.
    return std::min(static_cast<int>(std::lround(std::exp2(step / 16.0))), kMaxPixelSize);
}

GlyphAtlas::Face* GlyphAtlas::FaceFor(int pixelSize, bool bold) {
    if (!font_ || pixelSize <= 0) {
        return nullptr;
    }
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = faces_.find(key);
    if (it != faces_.end()) {
        return it->second.font != nullptr ? &it->second : nullptr;
    }
    Face face;
    face.font = TTF_OpenFontIndex(font_->path.c_str(), pixelSize, font_->index);
    if (face.font == nullptr) {
        if (!fontFailed_) {
            Log::Warning("Cannot open the font " + font_->path + ": " + TTF_GetError());
            fontFailed_ = true;
        }
    } else {
        if (bold) {
            TTF_SetFontStyle(face.font, TTF_STYLE_BOLD);
        }
        face.metrics.ascent = static_cast<float>(TTF_FontAscent(face.font));
        face.metrics.height = static_cast<float>(TTF_FontHeight(face.font));
        face.metrics.lineSkip = static_cast<float>(TTF_FontLineSkip(face.font));
        face.kerning = TTF_GetFontKerning(face.font) != 0;
    }
    // A face that failed to open is stored too, so the file is not tried again for that size and
    // weight.
    auto& stored = faces_.emplace(key, face).first->second;
    return stored.font != nullptr ? &stored : nullptr;
}

const FontMetrics* GlyphAtlas::Metrics(int pixelSize, bool bold) {
    const Face* face = FaceFor(pixelSize, bold);
    return face != nullptr ? &face->metrics : nullptr;
}

float GlyphAtlas::Kerning(int pixelSize, char32_t previous, char32_t next, bool bold) {
    Face* face = FaceFor(pixelSize, bold);
    if (face == nullptr || !face->kerning) {
        return 0;
    }
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face->font, previous, next));
}

bool GlyphAtlas::AddPage() {
    if (static_cast<int>(pages_.size()) >= kMaxPages) {
        return false;
    }
    Page page;
    page.pixels = SDL_CreateRGBSurfaceWithFormat(0, kPageSize, kPageSize, 32, SDL_PIXELFORMAT_RGBA32);
    page.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (page.pixels == nullptr || page.texture == nullptr) {
        SDL_FreeSurface(page.pixels);
        if (page.texture != nullptr) {
            SDL_DestroyTexture(page.texture);
        }
        return false;
    }
    SDL_FillRect(page.pixels, nullptr, 0);
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
    // The whole page is marked, because the new texture's content is undefined until the cleared
    // pixels are uploaded.
    page.dirty = {0, 0, kPageSize, kPageSize};
    pages_.push_back(page);
    return true;
}

bool GlyphAtlas::Place(int width, int height, Page*& page, SDL_Rect& at) {
    // Shelves, one pixel apart so linear filtering never reads a neighbour.
    const int w = width + 1;
    const int h = height + 1;
    if (w > kPageSize - 1 || h > kPageSize - 1) {
        return false;
    }
    // The first pass tries the last page, the second a fresh one. Earlier pages are not searched,
    // so room left on them stays unused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() && !AddPage()) {
            return false;
        }
        Page& last = pages_.back();
        // A glyph 10 wide at x 1 takes 11 columns, so its neighbour starts at 12. When the row is
        // used up, a new shelf starts below its tallest cell.
        if (last.x + w > kPageSize) {
            last.x = 1;
            last.y += last.rowHeight;
            last.rowHeight = 0;
        }
        if (last.y + h <= kPageSize) {
            at = {last.x, last.y, width, height};
            last.x += w;
            last.rowHeight = std::max(last.rowHeight, h);
            page = &last;
            return true;
        }
        if (!AddPage()) {
            return false;
        }
    }
    return false;
}

const Glyph* GlyphAtlas::Get(int pixelSize, char32_t codePoint, bool bold) {
    const uint64_t key = GlyphKey(pixelSize, codePoint, bold);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return &it->second;
    }
    // Stored glyphs are still served above; new ones are refused until the atlas is emptied.
    if (full_) {
        return nullptr;
    }
    Face* face = FaceFor(pixelSize, bold);
    if (face == nullptr) {
        return nullptr;
    }
    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(face->font, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        glyph.advance = static_cast<float>(advance);
    }
    // Rendered in white, as the key holds no colour. If rendering fails, the entry is stored with
    // just its advance and not tried again.
    if (SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face->font, codePoint, {255, 255, 255, 255})) {
        Page* page = nullptr;
        SDL_Rect at{};
        if (!Place(rendered->w, rendered->h, page, at)) {
            SDL_FreeSurface(rendered);
            full_ = true;
            return nullptr;
        }
        // Copies colour and alpha unchanged. Blending onto the clear page would scale the colour
        // by alpha, turning white at alpha 128 into mid grey and darkening the edges.
        SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(rendered, nullptr, page->pixels, &at);
        Grow(page->dirty, at);
        constexpr float kInverse = 1.0f / kPageSize;
        glyph.page = page->texture;
        glyph.u0 = static_cast<float>(at.x) * kInverse;
        glyph.v0 = static_cast<float>(at.y) * kInverse;
        glyph.u1 = static_cast<float>(at.x + at.w) * kInverse;
        glyph.v1 = static_cast<float>(at.y + at.h) * kInverse;
        // The rendered cell starts at the glyph's left bearing when that reaches left of the pen.
        glyph.left = static_cast<float>(std::min(minX, 0));
        glyph.width = static_cast<float>(rendered->w);
        glyph.height = static_cast<float>(rendered->h);
        SDL_FreeSurface(rendered);
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

void GlyphAtlas::StartFrame() {
    // Emptying waits for this call because batches built during a frame may still point at the
    // page textures; they have to be submitted first.
    if (full_) {
        FreePages();
        glyphs_.clear();
        full_ = false;
    }
}

void GlyphAtlas::Flush() {
    for (Page& page : pages_) {
        if (page.dirty.w > 0 && page.dirty.h > 0) {
            // Address of the rectangle's first pixel, at four bytes each: an x of 12 skips 48
            // bytes within the row.
            const auto* bytes = static_cast<const Uint8*>(page.pixels->pixels) +
                                static_cast<ptrdiff_t>(page.dirty.y) * page.pixels->pitch + page.dirty.x * 4;
            SDL_UpdateTexture(page.texture, &page.dirty, bytes, page.pixels->pitch);
            page.dirty = {0, 0, 0, 0};
        }
    }
}

void GlyphAtlas::FreePages() {
    for (Page& page : pages_) {
        SDL_FreeSurface(page.pixels);
        if (page.texture != nullptr) {
            SDL_DestroyTexture(page.texture);
        }
    }
    pages_.clear();
}

void GlyphAtlas::Clear() {
    // Empties the atlas whether full or not; the opened faces stay in faces_ for reuse.
    FreePages();
    glyphs_.clear();
    full_ = false;
}

} // namespace tovi

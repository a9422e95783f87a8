/*
 * Renders glyphs on demand, packs them into page textures and remembers where each one went. A
 * lookup copies a new glyph into the page's pixels in memory and widens that page's dirty
 * rectangle; Flush later sends the rectangle to the device. A frame therefore runs StartFrame,
 * then lookups, then Flush, then drawing. When no room is left, full_ blocks new glyphs until the
 * next StartFrame throws the pages away, since quads already built still name those textures.
 */
#include "engine/draw/GlyphAtlas.hpp"

#include "engine/draw/RenderDevice.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovi {
namespace {

// Size in the upper 32 bits, bold in bit 31 and the code point below, so no two combinations share
// a key.
uint64_t GlyphKey(int pixelSize, char32_t codePoint, bool bold) {
    // Code points end below bit 21.
    return (static_cast<uint64_t>(pixelSize) << 32) | (bold ? 1u << 31 : 0u) | codePoint;
}

} // namespace

GlyphAtlas::GlyphAtlas(RenderDevice& device, std::unique_ptr<GlyphRasterizer> rasterizer)
    : device_(device), rasterizer_(std::move(rasterizer)) {
    glyphs_.reserve(1024);
    pages_.reserve(kMaxPages);
}

GlyphAtlas::~GlyphAtlas() {
    FreePages();
}

int GlyphAtlas::RasterSize(float pixels) {
    // Written as a negation so that NaN also gives 0.
    if (!(pixels >= 1.0f)) {
        return 0;
    }
    if (pixels <= 32.0f) {
        return static_cast<int>(std::lround(pixels));
    }
    // Sixteen steps per doubling: about 4 % apart.
    const double step = std::round(16.0 * std::log2(static_cast<double>(pixels)));
    return std::min(static_cast<int>(std::lround(std::exp2(step / 16.0))), kMaxPixelSize);
}

// A face that failed to open is stored too, so the rasterizer is not asked again for that size and
// weight. Keys interleave the weights: 24 plain is 48, 24 bold is 49.
GlyphAtlas::Face* GlyphAtlas::FaceFor(int pixelSize, bool bold) {
    if (!rasterizer_ || pixelSize <= 0) {
        return nullptr;
    }
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        Face face;
        face.open = rasterizer_->Open(pixelSize, bold, face.metrics, face.kerning);
        it = faces_.emplace(key, face).first;
    }
    return it->second.open ? &it->second : nullptr;
}

const FontMetrics* GlyphAtlas::Metrics(int pixelSize, bool bold) {
    const Face* face = FaceFor(pixelSize, bold);
    return face != nullptr ? &face->metrics : nullptr;
}

float GlyphAtlas::Kerning(int pixelSize, char32_t previous, char32_t next, bool bold) {
    const Face* face = FaceFor(pixelSize, bold);
    if (face == nullptr || !face->kerning) {
        return 0;
    }
    return rasterizer_->Kerning(pixelSize, bold, previous, next);
}

// Nothing is added to pages_ unless the texture was made, so every stored page has one.
bool GlyphAtlas::AddPage() {
    if (static_cast<int>(pages_.size()) >= kMaxPages) {
        return false;
    }
    Page page;
    page.pixels.assign(static_cast<size_t>(kPageSize) * kPageSize * 4, 0);
    page.texture = device_.CreateTexture(kPageSize, kPageSize, nullptr, 0);
    if (page.texture == 0) {
        return false;
    }
    pages_.push_back(std::move(page));
    return true;
}

bool GlyphAtlas::Place(int width, int height, Page*& page, int& x, int& y) {
    // Shelves, one pixel apart so linear filtering never reads a neighbour.
    const int w = width + 1;
    // Only the newest page is tried, then one fresh page; gaps in older pages stay unused. The
    // page pointer handed out stays good while pages are added, because the constructor reserved
    // room for kMaxPages.
    const int h = height + 1;
    if (w > kPageSize - 1 || h > kPageSize - 1) {
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() && !AddPage()) {
            return false;
        }
        Page& last = pages_.back();
        // Starts the next shelf below the tallest cell of this one: at x = 1000 a glyph 30 wide
        // needs 31, and 1031 is past 1024.
        if (last.x + w > kPageSize) {
            last.x = 1;
            last.y += last.rowHeight;
            last.rowHeight = 0;
        }
        if (last.y + h <= kPageSize) {
            x = last.x;
            y = last.y;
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
    // Comes before the full_ test, so glyphs already placed stay available for the rest of a frame
    // that ran out of room.
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return &it->second;
    }
    if (full_) {
        return nullptr;
    }
    // Also opens the face, which Render requires.
    if (FaceFor(pixelSize, bold) == nullptr) {
        return nullptr;
    }
    Glyph glyph;
    RenderedGlyph rendered;
    const bool drawn = rasterizer_->Render(pixelSize, bold, codePoint, rendered);
    // Kept even when nothing is drawn: such a glyph is cached with page 0 and no size, but still
    // moves the pen.
    glyph.advance = rendered.advance;
    if (drawn && rendered.width > 0 && rendered.height > 0) {
        Page* page = nullptr;
        int x = 0, y = 0;
        if (!Place(rendered.width, rendered.height, page, x, y)) {
            full_ = true;
            return nullptr;
        }
        // Row by row, as the picture's pitch may differ from the page's.
        for (int row = 0; row < rendered.height; ++row) {
            std::memcpy(page->pixels.data() + (static_cast<size_t>(y + row) * kPageSize + x) * 4,
                        rendered.pixels + static_cast<ptrdiff_t>(row) * rendered.pitch,
                        static_cast<size_t>(rendered.width) * 4);
        }
        Dirty& dirty = page->dirty;
        dirty.x0 = std::min(dirty.x0, x);
        dirty.y0 = std::min(dirty.y0, y);
        dirty.x1 = std::max(dirty.x1, x + rendered.width);
        dirty.y1 = std::max(dirty.y1, y + rendered.height);
        constexpr float kInverse = 1.0f / kPageSize;
        glyph.page = page->texture;
        glyph.u0 = static_cast<float>(x) * kInverse;
        glyph.v0 = static_cast<float>(y) * kInverse;
        glyph.u1 = static_cast<float>(x + rendered.width) * kInverse;
        glyph.v1 = static_cast<float>(y + rendered.height) * kInverse;
        // The rendered cell starts at the glyph's left bearing when that reaches left of the pen.
        glyph.left = static_cast<float>(std::min(rendered.minX, 0));
        glyph.width = static_cast<float>(rendered.width);
        glyph.height = static_cast<float>(rendered.height);
    }
    // The map keeps its entries in place as it grows, so the pointer is good until the glyphs are
    // cleared by StartFrame or Clear.
    return &glyphs_.emplace(key, glyph).first->second;
}

void GlyphAtlas::StartFrame() {
    if (full_) {
        FreePages();
        glyphs_.clear();
        full_ = false;
    }
}

void GlyphAtlas::Flush() {
    for (Page& page : pages_) {
        Dirty& d = page.dirty;
        // A fresh Dirty has x0 = 1024 and x1 = 0, so pages without new glyphs are skipped.
        if (d.x1 > d.x0 && d.y1 > d.y0) {
            device_.UpdateTexture(page.texture, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0,
                                  page.pixels.data() + (static_cast<size_t>(d.y0) * kPageSize + d.x0) * 4,
                                  kPageSize * 4);
            d = Dirty{};
        }
    }
}

void GlyphAtlas::FreePages() {
    for (const Page& page : pages_) {
        device_.DestroyTexture(page.texture);
    }
    pages_.clear();
}

// Unlike StartFrame this drops everything even when the pages are not full. The opened faces stay,
// as they hold no textures.
void GlyphAtlas::Clear() {
    FreePages();
    glyphs_.clear();
    full_ = false;
}

} // namespace tovi

// Glyphs rendered once per pixel size into atlas pages (textures of 1024 x 1024), so every text
// of a frame is a run of quads on a few textures and a changing score or combo costs no new
// texture. Pixel sizes are rounded to a small set of steps, so text that is scaled by a tween
// reuses a few sizes instead of rendering new glyphs every frame.
#pragma once

#include "engine/draw/DrawList.hpp"
#include "engine/draw/GlyphRasterizer.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tovi {

class RenderDevice;

struct Glyph {
    TextureId page{0};
    // Texture coordinates of the glyph's cell.
    float u0{0}, v0{0}, u1{0}, v1{0};
    // The cell in pixels: its left edge relative to the pen, its size; its top is the line top.
    float left{0};
    float width{0};
    float height{0};
    float advance{0};
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 8;
    static constexpr int kMaxPixelSize = 256;

    // Without a rasterizer every lookup answers nothing.
    GlyphAtlas(RenderDevice& device, std::unique_ptr<GlyphRasterizer> rasterizer);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The pixel size glyphs are rendered at for text of this many pixels (0 when too small).
    static int RasterSize(float pixels);

    // nullptr when the size cannot be opened. Bold glyphs are the font's own, emboldened.
    const FontMetrics* Metrics(int pixelSize, bool bold = false);
    // nullptr when there is no font or the atlas is full for this frame.
    const Glyph* Get(int pixelSize, char32_t codePoint, bool bold = false);
    float Kerning(int pixelSize, char32_t previous, char32_t next, bool bold = false);

    // Before building a frame: starts afresh when the pages filled up during the last one.
    void StartFrame();
    // Before drawing: uploads what was rendered into the pages since the last call.
    void Flush();
    // The device lost its textures.
    void Clear();
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Face {
        bool open{false};
        FontMetrics metrics;
        bool kerning{false};
    };
    struct Dirty {
        int x0{kPageSize};
        int y0{kPageSize};
        int x1{0};
        int y1{0};
    };
    struct Page {
        std::vector<uint8_t> pixels;
        TextureId texture{0};
        int x{1}, y{1}, rowHeight{0};
        Dirty dirty;
    };

    Face* FaceFor(int pixelSize, bool bold);
    bool Place(int width, int height, Page*& page, int& x, int& y);
    bool AddPage();
    void FreePages();

    RenderDevice& device_;
    std::unique_ptr<GlyphRasterizer> rasterizer_;
    std::unordered_map<int, Face> faces_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    bool full_{false};
};

} // namespace tovi

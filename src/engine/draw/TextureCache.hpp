// Textures for the pictures being drawn: each Image is uploaded once, the first time it is drawn,
// and its texture is freed once the image itself is gone (checked every so many frames). Images
// are immutable once shared, so a texture never goes stale while its image lives.
//
// Small pictures share atlas pages (2048 x 2048, each picture with its edge pixels repeated two
// deep around it, so linear sampling never reads a neighbour), and so do the plain white shapes:
// the sprites of a frame become a few long batches. A software rasteriser keeps one texture a
// picture and a white texture of its own, which it fills as plain colour.
#pragma once

#include "engine/Image.hpp"
#include "engine/SpriteFrames.hpp"
#include "engine/draw/DrawList.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tovi {

class RenderDevice;
class WorkingImage;
struct StreamedPicture;

// A picture's place in a texture: texture coordinates (u, v) of the picture are
// (u0 + u * du, v0 + v * dv) of the texture.
struct TextureRef {
    TextureId id{0};
    float u0{0};
    float v0{0};
    float du{1};
    float dv{1};
    // Every texel of the picture is opaque.
    bool opaque{false};

    explicit operator bool() const { return id != 0; }
    Vector2 At(float u, float v) const { return {u0 + u * du, v0 + v * dv}; }
};

class TextureCache {
public:
    static constexpr int kPageSize = 2048;
    // Larger pictures get a texture of their own.
    static constexpr int kLargestInPage = 512;
    static constexpr int kMaxPages = 4;

    explicit TextureCache(RenderDevice& device);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of the image, uploaded on first use; none for an empty image or one the
    // device cannot take (logged once).
    TextureRef Get(const std::shared_ptr<const Image>& image);
    // Uploads every frame of an animated picture unless its last one is already there: the
    // frames go up together, the first time any of them is drawn.
    void Prepare(const SpriteFrames& frames);
    // For untextured shapes, so they batch like pictures; pictures of opaque white are drawn
    // with it too.
    TextureRef White() const { return white_; }
    // What a texture of this cache's holds: the white block, an opaque picture or any.
    Texels TexelsOf(const TextureRef& texture) const;
    // The texture showing the picture's current frame.
    TextureRef Get(const StreamedPicture& picture);
    // The working image's own texture, or one holding what it reads back (when another
    // processor made it), read again only when it changed.
    TextureRef Get(const WorkingImage& image);

    // Frees the textures of images that are gone; call once per frame (it looks every 60).
    void Sweep();
    // Frees every texture (the device lost them).
    void Clear();
    // Pictures with a texture.
    int size() const { return static_cast<int>(entries_.size()); }
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Entry {
        std::weak_ptr<const Image> image;
        TextureRef texture;
        // Its atlas page, or -1 for a texture of its own.
        int page{-1};
    };
    struct Page {
        TextureId texture{0};
        int x{0};
        int y{0};
        int rowHeight{0};
        int pictures{0};
    };
    // A changing picture's texture, freed when it goes unused for a sweep.
    struct Streamed {
        TextureId texture{0};
        int width{0};
        int height{0};
        uint64_t version{0};
        bool used{true};
    };

    Entry Upload(const Image& image);
    TextureRef UploadStreamed(uint64_t key, uint64_t version, int width, int height, const uint8_t* pixels);
    bool Has(const std::shared_ptr<const Image>& image) const;
    void Release(const Entry& entry);
    void FreeAll();
    void MakeWhite();
    // Places a picture of width x height with its border into a page; false when none has room.
    bool Place(int width, int height, int& page, int& x, int& y);

    RenderDevice& device_;
    bool atlas_{true};
    std::unordered_map<const Image*, Entry> entries_;
    std::unordered_map<uint64_t, Streamed> streamed_;
    std::vector<Page> pages_;
    TextureRef white_;
    TextureId whiteTexture_{0};
    // The picture with its border, as it goes into a page.
    std::vector<uint8_t> bordered_;
    // The last lookup, since consecutive sprites mostly share one picture.
    const Image* lastImage_{nullptr};
    TextureRef lastTexture_;
    int framesToSweep_{60};
};

} // namespace tovi

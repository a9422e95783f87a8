// Textures for the pictures being drawn: each Image is uploaded once, the first time it is drawn,
// and its texture is freed once the image itself is gone (checked every so many frames). Images
// are immutable once shared, so a texture never goes stale while its image lives.
#pragma once

#include "engine/Image.hpp"
#include "engine/SpriteFrames.hpp"

#include <SDL.h>
#include <memory>
#include <unordered_map>

namespace tovi {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of the image, uploaded on first use; nullptr for an empty image or one the
    // renderer cannot take (logged once).
    SDL_Texture* Get(const std::shared_ptr<const Image>& image);
    // Uploads every frame of an animated picture unless its last one is already there: the
    // frames go up together, the first time any of them is drawn.
    void Prepare(const SpriteFrames& frames);
    // A 1 x 1 white texture for untextured shapes, so they batch like pictures; pictures of
    // opaque white are drawn with it too.
    SDL_Texture* White() const { return white_; }

    // Frees the textures of images that are gone; call once per frame (it looks every 60).
    void Sweep();
    // Frees every texture (the renderer lost them).
    void Clear();
    int size() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::weak_ptr<const Image> image;
        SDL_Texture* texture{nullptr};
    };
    SDL_Texture* Upload(const Image& image);
    bool Has(const std::shared_ptr<const Image>& image) const;
    // Frees an image's texture unless it is the shared white one.
    void Destroy(SDL_Texture* texture) const;
    void MakeWhite();

    SDL_Renderer* renderer_;
    std::unordered_map<const Image*, Entry> entries_;
    SDL_Texture* white_{nullptr};
    // The last lookup, since consecutive sprites mostly share one picture.
    const Image* lastImage_{nullptr};
    SDL_Texture* lastTexture_{nullptr};
    int framesToSweep_{60};
};

} // namespace tovi

/*
 * Keeps one map entry per picture, keyed by the image's address, with a weak pointer that shows
 * whether the image still lives and is the same one. Get looks at the last answer, then the map,
 * and uploads on a miss; Prepare runs a whole animation through Get. Sweep and Clear free textures
 * and forget the last answer. Many entries can share the white texture, so textures are freed
 * through Destroy, which spares it.
 */
#include "engine/sdl/TextureCache.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <string>

namespace tovi {

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    entries_.reserve(256);
    MakeWhite();
}

TextureCache::~TextureCache() {
    // Runs before the white texture is freed: Destroy compares against it, so entries that share
    // it do not free it a second time.
    Clear();
    if (white_ != nullptr) {
        SDL_DestroyTexture(white_);
    }
}

void TextureCache::MakeWhite() {
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_ != nullptr) {
        const Uint32 pixel = 0xFFFFFFFF;
        SDL_UpdateTexture(white_, nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

void TextureCache::Destroy(SDL_Texture* texture) const {
    if (texture != nullptr && texture != white_) {
        SDL_DestroyTexture(texture);
    }
}

SDL_Texture* TextureCache::Upload(const Image& image) {
    // SDL reads width x height x 4 bytes below, so a 2 x 3 picture needs at least 24; fewer would
    // be read past the end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        return nullptr;
    }
    // A picture of opaque white draws as the plain white texture, which software renderers
    // fill as plain colour instead of stretching a picture.
    if (white_ != nullptr &&
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 255; })) {
        return white_;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             image.width, image.height);
    if (texture == nullptr) {
        Log::Warning("Cannot draw a picture of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

bool TextureCache::Has(const std::shared_ptr<const Image>& image) const {
    const auto it = entries_.find(image.get());
    // Neither owner ordered before the other means both pointers share one owner, which holds even
    // after the image has expired.
    return it != entries_.end() && !it->second.image.owner_before(image) &&
           !image.owner_before(it->second.image);
}

void TextureCache::Prepare(const SpriteFrames& frames) {
    // Get stores frames in order, so the last one being there stands for the set.
    if (frames.frames.empty() || !frames.frames.back() || Has(frames.frames.back()->texture)) {
        return;
    }
    for (const std::shared_ptr<const Sprite>& frame : frames.frames) {
        if (frame) {
            Get(frame->texture);
        }
    }
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<const Image>& image) {
    const Image* key = image.get();
    if (key == nullptr) {
        return nullptr;
    }
    if (key == lastImage_) {
        return lastTexture_;
    }
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        Entry& entry = it->second;
        // A freed image's address can come back for a new picture: only the same owner counts.
        const bool same =
            !entry.image.expired() && !entry.image.owner_before(image) && !image.owner_before(entry.image);
        if (!same) {
            Destroy(entry.texture);
            entry.image = image;
            entry.texture = Upload(*image);
        }
    } else {
        // A failed upload is stored as nullptr as well, so later lookups neither retry nor log
        // again.
        it = entries_.emplace(key, Entry{image, Upload(*image)}).first;
    }
    lastImage_ = key;
    lastTexture_ = it->second.texture;
    return lastTexture_;
}

void TextureCache::Sweep() {
    // The shortcut in Get compares bare addresses, so it is dropped on every call, also when no
    // sweep is due.
    lastImage_ = nullptr;
    lastTexture_ = nullptr;
    // From 60, the first 59 calls return here and the 60th sweeps.
    if (--framesToSweep_ > 0) {
        return;
    }
    framesToSweep_ = 60;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.image.expired()) {
            Destroy(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::Clear() {
    for (auto& [key, entry] : entries_) {
        Destroy(entry.texture);
    }
    entries_.clear();
    lastImage_ = nullptr;
    lastTexture_ = nullptr;
}

} // namespace tovi

/*
 * Draws a frame's batches with SDL_Renderer and keeps the textures they name. Texture id n lives
 * in slot n - 1 and 0 means no texture; a destroyed texture leaves a null slot, and its id waits
 * in free_ for the next CreateTexture. Draw clears the target, then sends each batch with its clip
 * and texture. The renderer is not destroyed here and has to outlive the device, whose destructor
 * still destroys textures made with it.
 */
#include "engine/sdl/SdlRendererDevice.hpp"

#include "engine/Log.hpp"

#include <string>

namespace tovi {

SdlRendererDevice::SdlRendererDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        traits_.softwareRasteriser = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // A width of 0 means the renderer names no limit, so a fixed one stands in.
        traits_.maxTextureSize = info.max_texture_width > 0 ? info.max_texture_width : 16384;
    }
    traits_.name = traits_.softwareRasteriser ? "SDL_Renderer software" : "SDL_Renderer";
    traits_.shaders = false;
    textures_.reserve(256);
}

SdlRendererDevice::~SdlRendererDevice() {
    for (SDL_Texture* texture : textures_) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
}

// Gives null for 0, for ids past the table and for destroyed textures, so callers need only one
// check.
SDL_Texture* SdlRendererDevice::Find(TextureId texture) const {
    return texture > 0 && texture <= textures_.size() ? textures_[texture - 1] : nullptr;
}

TextureId SdlRendererDevice::CreateTexture(int width, int height, const uint8_t* pixels, int pitch) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        Log::Warning("Cannot draw a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     ": " + SDL_GetError());
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (pixels != nullptr) {
        SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    } else {
        // A new static texture has undefined contents, so without pixels it is filled with
        // transparent black: 64 x 32 takes 8192 bytes.
        const std::vector<uint8_t> clear(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        SDL_UpdateTexture(texture, nullptr, clear.data(), width * 4);
    }
    TextureId id = 0;
    // Freed ids are used again before the table grows. With three slots and id 2 freed, the next
    // texture gets 2 and the one after it gets 4.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        textures_[id - 1] = texture;
    } else {
        textures_.push_back(texture);
        id = static_cast<TextureId>(textures_.size());
    }
    // Remembers the single opaque white pixel, which Draw can replace by plain colour because
    // white leaves the vertex colours unchanged.
    if (width == 1 && height == 1 && pixels != nullptr && pixels[0] == 255 && pixels[1] == 255 &&
        pixels[2] == 255 && pixels[3] == 255) {
        plain_ = id;
    }
    return id;
}

void SdlRendererDevice::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                                      const uint8_t* pixels, int pitch) {
    if (SDL_Texture* found = Find(texture)) {
        const SDL_Rect area{x, y, width, height};
        SDL_UpdateTexture(found, &area, pixels, pitch);
    }
}

void SdlRendererDevice::DestroyTexture(TextureId texture) {
    if (SDL_Texture* found = Find(texture)) {
        // The id may soon go to another picture, which Draw would otherwise paint as plain colour.
        if (texture == plain_) {
            plain_ = 0;
        }
        SDL_DestroyTexture(found);
        textures_[texture - 1] = nullptr;
        // Reached only for a live texture, so destroying one id twice cannot put it in the list
        // twice.
        free_.push_back(texture);
    }
}

void SdlRendererDevice::Draw(const FrameDrawing& frame) {
    if (!frame.effects.empty() && !effectsSaid_) {
        Log::Warning("This renderer runs no shaders: chart effects are left out");
        effectsSaid_ = true;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, frame.clear.r, frame.clear.g, frame.clear.b, 255);
    SDL_RenderClear(renderer_);
    // A software renderer stretches a picture slowly, with a scratch copy of it for every shape
    // that crosses the edge, but fills plain colour fast: plain white shapes are drawn as
    // colour, blended as the white picture would be.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const DrawList& list = *frame.list;
    const DrawVertex* vertices = list.vertices().data();
    const auto vertexCount = static_cast<int>(list.vertices().size());
    constexpr int kStride = static_cast<int>(sizeof(DrawVertex));
    // Holds the clip last given to SDL, so a run of batches with the same clip sets it once.
    ClipRect clip;
    for (const DrawBatch& batch : list.batches()) {
        if (batch.indexCount == 0) {
            continue;
        }
        if (batch.clip != clip) {
            clip = batch.clip;
            const SDL_Rect area{clip.x, clip.y, clip.width, clip.height};
            // A clip without width means no clipping, not an empty area.
            SDL_RenderSetClipRect(renderer_, clip.width > 0 ? &area : nullptr);
        }
        SDL_Texture* texture =
            traits_.softwareRasteriser && batch.texture == plain_ ? nullptr : Find(batch.texture);
        // Positions, colours and texture coordinates are read from the same vertices, a whole
        // DrawVertex apart, so the colour must be four bytes in SDL_Color's order. Indices count
        // from the start of the whole list, hence the full vertex count; a batch with firstIndex 6
        // and indexCount 6 draws two triangles from indices 6 to 11. The last argument is the size
        // of an index in bytes.
        SDL_RenderGeometryRaw(renderer_, texture, &vertices->position.x, kStride,
                              reinterpret_cast<const SDL_Color*>(&vertices->color), kStride, &vertices->uv.x,
                              kStride, vertexCount, list.indices().data() + batch.firstIndex,
                              batch.indexCount, 4);
    }
    // The clip stays set in the renderer, so it is lifted for whatever is drawn next.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

} // namespace tovi

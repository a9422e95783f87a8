// The fallback render device where no OpenGL ES (or desktop GL 3.3) context can be made:
// SDL_Renderer's geometry batches, into a window or a software surface. It runs no shaders, so
// chart effects are left out (said once in the log); working images are the CPU's.
#pragma once

#include "engine/draw/RenderDevice.hpp"

#include <SDL.h>
#include <vector>

namespace tovi {

class SdlRendererDevice final : public RenderDevice {
public:
    explicit SdlRendererDevice(SDL_Renderer* renderer);
    ~SdlRendererDevice() override;
    SdlRendererDevice(const SdlRendererDevice&) = delete;
    SdlRendererDevice& operator=(const SdlRendererDevice&) = delete;

    const DeviceTraits& traits() const override { return traits_; }
    TextureId CreateTexture(int width, int height, const uint8_t* pixels, int pitch) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels,
                       int pitch) override;
    void DestroyTexture(TextureId texture) override;
    TextureId TextureOf(const WorkingImage&) override { return 0; }
    void Draw(const FrameDrawing& frame) override;

    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Texture* Find(TextureId texture) const;

    SDL_Renderer* renderer_;
    DeviceTraits traits_;
    // Texture ids are places here, plus one.
    std::vector<SDL_Texture*> textures_;
    std::vector<TextureId> free_;
    // The white 1 x 1 texture, whose batches a software renderer fills as plain colour.
    TextureId plain_{0};
    bool effectsSaid_{false};
};

} // namespace tovi

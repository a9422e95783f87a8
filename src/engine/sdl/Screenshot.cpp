#include "engine/sdl/Screenshot.hpp"

#include "engine/Error.hpp"
#include "engine/ImageFile.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/sdl/ScreenSizeScope.hpp"
#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/SdlRendererDevice.hpp"
#include "engine/sdl/TtfGlyphs.hpp"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tovi {
namespace {

Image FromSurface(SDL_Surface* surface) {
    Image image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace

ScreenshotRenderer::ScreenshotRenderer(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a screenshot needs a positive size, got " + std::to_string(width) +
                                    " x " + std::to_string(height));
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr) {
        throw SdlError::Last("Cannot make a picture of " + std::to_string(width) + " x " +
                             std::to_string(height));
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        const SdlError error = SdlError::Last("Cannot draw into a picture");
        SDL_FreeSurface(surface_);
        throw error;
    }
    device_ = std::make_unique<SdlRendererDevice>(renderer_);
    scene_ = std::make_unique<SceneRenderer>(*device_, std::make_unique<TtfGlyphs>());
}

ScreenshotRenderer::~ScreenshotRenderer() {
    scene_.reset();
    device_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void ScreenshotRenderer::Render(Engine& engine, const ScreenOverlay* overlay) {
    const ScreenSizeScope size(width_, height_);
    scene_->Build(engine, width_, height_, overlay);
    scene_->Submit();
    SDL_RenderFlush(renderer_);
}

Image ScreenshotRenderer::Capture() const {
    return FromSurface(surface_);
}

void ScreenshotRenderer::SavePng(const std::filesystem::path& file) const {
    tovi::SavePng(Capture(), file);
}

Image LoadPicture(const std::filesystem::path& file) {
    try {
        return LoadImageFile(file);
    } catch (const ImageError& e) {
        throw FileError(std::string("Cannot read the picture ") + e.what());
    }
}

void RenderScreenshot(Engine& engine, int width, int height, const std::filesystem::path& file,
                      const ScreenOverlay* overlay) {
    ScreenshotRenderer renderer(width, height);
    renderer.Render(engine, overlay);
    renderer.SavePng(file);
}

} // namespace tovi

/*
 * Draws engine states off screen and gives the pixels back as RGBA. The constructor settles on a
 * GL device or on an SDL surface with a software renderer, and whether gl_ is set then steers the
 * other methods. Render builds and submits the scene's batches; Read and Capture copy the result
 * out, and SavePng writes what Capture returns.
 */
#include "engine/sdl/Screenshot.hpp"

#include "engine/Error.hpp"
#include "engine/ImageFile.hpp"
#include "engine/Log.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/gl/EglContext.hpp"
#include "engine/gl/GlDevice.hpp"
#include "engine/gl/GlError.hpp"
#include "engine/sdl/ScreenSizeScope.hpp"
#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/SdlRendererDevice.hpp"
#include "engine/sdl/TtfGlyphs.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tovi {
namespace {

// An empty image comes back when the conversion fails.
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
    // Copied row by row because a surface's pitch may be larger than w * 4, while the image's rows
    // lie close together.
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

ScreenshotRenderer::ScreenshotRenderer(int width, int height, bool software, int pictures)
    : width_(width), height_(height) {
    // Checked before anything is made: the sizes are later cast to size_t, where a negative one
    // would become huge.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a screenshot needs a positive size, got " + std::to_string(width) +
                                    " x " + std::to_string(height));
    }
    if (!software) {
        try {
            gl_ = std::make_unique<GlDevice>(EglContext::Shared(), GlDevice::Output::Pictures, pictures);
        } catch (const GlError& e) {
            // Static, so the warning comes once per process and not once per renderer.
            static bool said = false;
            if (!said) {
                Log::Warning(std::string("No OpenGL ES without a window (") + e.what() +
                             "): pictures are drawn with SDL's software renderer, without chart effects");
                said = true;
            }
        }
    }
    if (gl_) {
        scene_ = std::make_unique<SceneRenderer>(*gl_, std::make_unique<TtfGlyphs>());
    } else {
        MakeSoftware();
    }
}

void ScreenshotRenderer::MakeSoftware() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ == nullptr) {
        throw SdlError::Last("Cannot make a picture of " + std::to_string(width_) + " x " +
                             std::to_string(height_));
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) {
        // The error is taken before the surface is freed, as further SDL calls may change SDL's
        // message. The surface is freed here because the destructor does not run when the
        // constructor throws.
        const SdlError error = SdlError::Last("Cannot draw into a picture");
        SDL_FreeSurface(surface_);
        throw error;
    }
    device_ = std::make_unique<SdlRendererDevice>(renderer_);
    scene_ = std::make_unique<SceneRenderer>(*device_, std::make_unique<TtfGlyphs>());
}

ScreenshotRenderer::~ScreenshotRenderer() {
    // Users go before what they use: the scene was built on the device, the device on the
    // renderer, and the renderer draws into the surface.
    scene_.reset();
    gl_.reset();
    device_.reset();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_ != nullptr) {
        SDL_FreeSurface(surface_);
    }
}

void ScreenshotRenderer::Render(Engine& engine, const ScreenOverlay* overlay) {
    const ScreenSizeScope size(width_, height_);
    scene_->Build(engine, width_, height_, overlay);
    scene_->Submit();
    if (renderer_ != nullptr) {
        // SDL queues drawing commands; flushing carries them out, so that the surface holds this
        // frame when it is read.
        SDL_RenderFlush(renderer_);
    }
}

// An index out of range goes to the nearest picture: with two pictures, 5 selects 1.
void ScreenshotRenderer::SetPicture(int index) {
    picture_ = std::clamp(index, 0, pictures() - 1);
    if (gl_) {
        gl_->SetPicture(picture_);
    }
}

int ScreenshotRenderer::pictures() const {
    return gl_ ? gl_->pictureCount() : 1;
}

void ScreenshotRenderer::Flush() {
    if (gl_) {
        gl_->Flush();
    }
}

void ScreenshotRenderer::Finish() {
    if (gl_) {
        gl_->Finish();
    }
}

// The result tells the row order actually written, which callers must go by: the software path
// ignores both index and bottomFirst and writes from the top. pixels needs room for height_ rows
// of pitch bytes, with pitch at least width_ * 4.
bool ScreenshotRenderer::Read(int index, uint8_t* pixels, int pitch, bool bottomFirst) const {
    if (gl_) {
        gl_->ReadPicture(index, pixels, pitch, bottomFirst);
        return bottomFirst;
    }
    SDL_LockSurface(surface_);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(pixels + static_cast<ptrdiff_t>(y) * pitch,
                    static_cast<const Uint8*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch,
                    static_cast<size_t>(width_) * 4);
    }
    SDL_UnlockSurface(surface_);
    return false;
}

Image ScreenshotRenderer::Capture() const {
    if (gl_) {
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        // Reads the picture SetPicture chose last, so choosing another one before capturing
        // changes what is returned.
        gl_->ReadPicture(picture_, image.pixels.data(), width_ * 4);
        return image;
    }
    return FromSurface(surface_);
}

void ScreenshotRenderer::SavePng(const std::filesystem::path& file) const {
    // Qualified because the member of the same name would otherwise hide the free function.
    tovi::SavePng(Capture(), file);
}

Image LoadPicture(const std::filesystem::path& file) {
    try {
        return LoadImageFile(file);
    } catch (const ImageError& e) {
        throw FileError(std::string("Cannot read the picture ") + e.what());
    }
}

// Makes and tears down a whole renderer per call, so nothing uploaded is kept for the next one.
void RenderScreenshot(Engine& engine, int width, int height, const std::filesystem::path& file,
                      const ScreenOverlay* overlay) {
    ScreenshotRenderer renderer(width, height);
    renderer.Render(engine, overlay);
    renderer.SavePng(file);
}

} // namespace tovi

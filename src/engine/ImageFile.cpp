#include "engine/ImageFile.hpp"

#include "engine/Files.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>
#include <memory>
#include <string>

namespace tovi {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RWClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RWPtr = std::unique_ptr<SDL_RWops, RWClose>;

std::string SdlError() {
    const char* message = SDL_GetError();
    return message != nullptr && *message != '\0' ? message : "unknown error";
}

} // namespace

Image DecodeImage(std::string_view bytes) {
    if (bytes.empty()) {
        throw ImageError("not a PNG, JPEG or BMP image: the file is empty");
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        throw ImageError("the image file is too large");
    }
    const RWPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) {
        throw ImageError("cannot read the image bytes: " + SdlError());
    }
    // Only these three kinds are looked for, so that nothing else is ever handed to a decoder.
    SurfacePtr decoded;
    if (IMG_isPNG(rw.get())) {
        decoded.reset(IMG_LoadPNG_RW(rw.get()));
    } else if (IMG_isJPG(rw.get())) {
        decoded.reset(IMG_LoadJPG_RW(rw.get()));
    } else if (IMG_isBMP(rw.get())) {
        decoded.reset(IMG_LoadBMP_RW(rw.get()));
    } else {
        throw ImageError("not a PNG, JPEG or BMP image");
    }
    if (!decoded) {
        throw ImageError("the image cannot be decoded: " + SdlError());
    }
    const SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        throw ImageError("the image cannot be converted to RGBA: " + SdlError());
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    image.pixels.resize(rowBytes * static_cast<size_t>(rgba->h));
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.pixels.data() + rowBytes * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    }
    return image;
}

Image LoadImageFile(const std::filesystem::path& path) {
    const std::string bytes = ReadAllBytes(path);
    try {
        return DecodeImage(bytes);
    } catch (const ImageError& e) {
        throw ImageError(path.string() + ": " + e.what());
    }
}

} // namespace tovi

// BMP: the size from the file's own header fields, the pixels through SDL's reader, converted to
// RGBA.
#include "engine/image/ImageFormats.hpp"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace tovi::image {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RWClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RWPtr = std::unique_ptr<SDL_RWops, RWClose>;

// SDL gives an empty string when no error is set, hence the fallback text.
std::string SdlError() {
    const char* message = SDL_GetError();
    return message != nullptr && *message != '\0' ? message : "unknown error";
}

[[noreturn]] void Fail(const std::string& reason) {
    throw ImageError("the image cannot be decoded: " + reason);
}

// Reads from the highest byte down, so the hex bytes 80 07 00 00 give 1920. It does not check the
// range: callers make sure that at + count lies within the bytes.
uint32_t Little(std::string_view bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = count; i-- > 0;) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

} // namespace

ImageSize BmpSize(std::string_view bytes) {
    // File header (14 bytes), then the info header, whose first field is its own size.
    constexpr size_t kInfoAt = 14;
    if (bytes.size() < kInfoAt + 4) {
        Fail("the BMP header is cut short");
    }
    const uint32_t infoSize = Little(bytes, kInfoAt, 4);
    if (infoSize == 12) {
        // The old core header: 16-bit sides.
        if (bytes.size() < kInfoAt + 8) {
            Fail("the BMP header is cut short");
        }
        // These sides are unsigned, so a core header cannot ask for rows from the top by a
        // negative height.
        return {static_cast<int>(Little(bytes, kInfoAt + 4, 2)),
                static_cast<int>(Little(bytes, kInfoAt + 6, 2))};
    }
    // Later, longer info headers keep width and height at the same offsets as the 40-byte one, so
    // any size from 40 up is read alike.
    if (infoSize < 40 || bytes.size() < kInfoAt + 12) {
        Fail("the BMP header is cut short or of an unknown kind");
    }
    const auto width = static_cast<int32_t>(Little(bytes, kInfoAt + 4, 4));
    // A negative height means rows from the top; INT32_MIN has no positive twin.
    const auto height = static_cast<int32_t>(Little(bytes, kInfoAt + 8, 4));
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        Fail("the BMP header gives a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    return {width, std::abs(height)};
}

Image DecodeBmp(std::string_view bytes) {
    const ImageSize declared = BmpSize(bytes);
    // SDL takes the length as an int, so this must come before the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        Fail("the file is too large");
    }
    // SDL reads straight from the caller's bytes here, without a copy.
    const RWPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) {
        Fail(SdlError());
    }
    // The 0 leaves closing the reader to RWPtr; a 1 would have SDL close it as well, and it would
    // be closed twice.
    const SurfacePtr decoded(SDL_LoadBMP_RW(rw.get(), 0));
    if (!decoded) {
        Fail(SdlError());
    }
    // Makes sure that an image that decodes has the very size BmpSize reports for the same bytes.
    if (decoded->w != declared.width || decoded->h != declared.height) {
        Fail("the pixels do not have the size the header declares");
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on machines of either byte order.
    const SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Fail("cannot convert to RGBA: " + SdlError());
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    image.pixels.resize(rowBytes * static_cast<size_t>(rgba->h));
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    // Rows are copied one at a time because SDL may pad them: the source steps by pitch, while the
    // result is packed at width * 4 bytes per row.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(image.pixels.data() + rowBytes * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    }
    return image;
}

} // namespace tovi::image

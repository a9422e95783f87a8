// GIF: the layout from a walk over the file's blocks (no pixel is decoded), then every frame
// through SDL_image's animation reader, converted to RGBA. The reader stops quietly at data cut
// short and keeps the frames it has, so the walk is what finds a damaged or truncated file.
#include "engine/image/ImageFormats.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace tovi::image {
namespace {

[[noreturn]] void Fail(const std::string& reason) {
    throw ImageError("the image cannot be decoded: " + reason);
}

std::string SdlError() {
    const char* message = IMG_GetError();
    return message != nullptr && *message != '\0' ? message : "unknown error";
}

// Reads the file front to back; running out of bytes is a file cut short.
class BlockWalk {
public:
    explicit BlockWalk(std::string_view bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    size_t at() const { return at_; }

    uint8_t Byte() {
        Need(1);
        return static_cast<uint8_t>(bytes_[at_++]);
    }
    int Little16() {
        const int low = Byte();
        return low | (Byte() << 8);
    }
    void Skip(size_t count) {
        Need(count);
        at_ += count;
    }
    // Data sub-blocks: a length byte, that many bytes, ... up to a length of 0.
    void SkipSubBlocks() {
        for (uint8_t length = Byte(); length != 0; length = Byte()) {
            Skip(length);
        }
    }
    // A colour table follows when the flags' top bit is set; its size is in their low bits.
    void SkipColourTable(uint8_t flags) {
        if ((flags & 0x80) != 0) {
            Skip(size_t{3} << ((flags & 0x07) + 1));
        }
    }

private:
    void Need(size_t count) const {
        if (count > bytes_.size() - at_) {
            Fail("the GIF is cut short");
        }
    }

    std::string_view bytes_;
    size_t at_{0};
};

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct AnimationFree {
    void operator()(IMG_Animation* animation) const { IMG_FreeAnimation(animation); }
};
using AnimationPtr = std::unique_ptr<IMG_Animation, AnimationFree>;

struct RWClose {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RWPtr = std::unique_ptr<SDL_RWops, RWClose>;

Image Rgba(const SDL_Surface& frame) {
    const SurfacePtr rgba(
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&frame), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Fail("cannot convert to RGBA: " + std::string(SDL_GetError()));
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

// Viewers show a frame without a delay for a tenth of a second.
constexpr float kUntimedFrameSeconds = 0.1f;

} // namespace

bool IsGif(std::string_view bytes) {
    return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a");
}

GifLayout GifSize(std::string_view bytes) {
    BlockWalk walk(bytes);
    walk.Skip(6);
    GifLayout layout;
    int width = walk.Little16();
    int height = walk.Little16();
    const uint8_t flags = walk.Byte();
    walk.Skip(2);
    walk.SkipColourTable(flags);
    while (!walk.AtEnd()) {
        const size_t at = walk.at();
        const uint8_t introducer = walk.Byte();
        if (introducer == 0x3B) {
            break;
        }
        if (introducer == 0x21) {
            walk.Byte();
            walk.SkipSubBlocks();
            continue;
        }
        if (introducer != 0x2C) {
            Fail("the GIF is damaged: byte " + std::to_string(at) + " starts no block");
        }
        const int left = walk.Little16();
        const int top = walk.Little16();
        const int frameWidth = walk.Little16();
        const int frameHeight = walk.Little16();
        walk.SkipColourTable(walk.Byte());
        const uint8_t codeSize = walk.Byte();
        if (codeSize < 1 || codeSize > 11) {
            Fail("the GIF is damaged: frame " + std::to_string(layout.frames) + " has a code size of " +
                 std::to_string(codeSize));
        }
        walk.SkipSubBlocks();
        // A frame reaching past the screen widens the canvas.
        width = std::max(width, left + frameWidth);
        height = std::max(height, top + frameHeight);
        ++layout.frames;
    }
    if (layout.frames == 0) {
        Fail("the GIF holds no frame");
    }
    if (width <= 0 || height <= 0) {
        Fail("the GIF gives a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    layout.canvas = {width, height};
    return layout;
}

Animation DecodeGif(std::string_view bytes, const GifLayout& layout) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        Fail("the file is too large");
    }
    const RWPtr rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (!rw) {
        Fail(SDL_GetError());
    }
    const AnimationPtr decoded(IMG_LoadGIFAnimation_RW(rw.get()));
    if (!decoded) {
        Fail(SdlError());
    }
    if (decoded->count != layout.frames) {
        Fail("only " + std::to_string(decoded->count) + " of the GIF's " + std::to_string(layout.frames) +
             " frames can be read");
    }
    if (decoded->w > layout.canvas.width || decoded->h > layout.canvas.height) {
        Fail("the pixels do not have the size the header declares");
    }
    Animation animation;
    animation.frames.reserve(static_cast<size_t>(decoded->count));
    animation.delays.reserve(static_cast<size_t>(decoded->count));
    for (int i = 0; i < decoded->count; ++i) {
        SDL_Surface*& frame = decoded->frames[i];
        if (frame == nullptr || frame->w != decoded->w || frame->h != decoded->h) {
            Fail("frame " + std::to_string(i) + " has another size than the animation");
        }
        animation.frames.push_back(Rgba(*frame));
        // Each frame goes as soon as it is copied: the animation is never held twice over.
        SDL_FreeSurface(frame);
        frame = nullptr;
        const int delay = decoded->delays[i];
        animation.delays.push_back(delay > 0 ? static_cast<float>(delay) / 1000.0f : kUntimedFrameSeconds);
    }
    return animation;
}

} // namespace tovi::image

// Any bytes through the picture door end in a picture of the size its header declared, within
// the bounds, or in an ImageError; a reduced decode ends within its box. Through the animation
// door they end in as many frames as the blocks declared, none larger than declared, or in an
// ImageError.
#include "engine/ImageFile.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Decoding is run only up to this size, so that runs stay fast; larger sizes still go through
// the header reading and the bounds.
constexpr int64_t kDecodedPixels = int64_t{2048} * 2048;

void CheckShape(const tovi::Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        std::abort();
    }
}

void CheckAnimation(std::string_view bytes) {
    tovi::AnimationSize declared;
    try {
        declared = tovi::ReadAnimationSize(bytes);
    } catch (const tovi::ImageError&) {
        return;
    }
    const int64_t pixels = int64_t{declared.frame.width} * declared.frame.height;
    if (declared.frame.width > tovi::kMaxImageSide || declared.frame.height > tovi::kMaxImageSide ||
        pixels > tovi::kMaxImagePixels || declared.frames < 1 ||
        declared.frames > tovi::kMaxAnimationFrames || declared.frames * pixels > tovi::kMaxAnimationPixels) {
        std::abort();
    }
    if (declared.frames * pixels > kDecodedPixels) {
        return;
    }
    try {
        const tovi::Animation animation = tovi::DecodeAnimation(bytes);
        if (static_cast<int64_t>(animation.frames.size()) != declared.frames ||
            animation.delays.size() != animation.frames.size()) {
            std::abort();
        }
        for (const tovi::Image& frame : animation.frames) {
            CheckShape(frame);
            if (frame.width > declared.frame.width || frame.height > declared.frame.height) {
                std::abort();
            }
        }
    } catch (const tovi::ImageError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckAnimation(bytes);
    tovi::ImageSize header;
    try {
        header = tovi::ReadImageSize(bytes);
    } catch (const tovi::ImageError&) {
        return 0;
    }
    if (header.width > tovi::kMaxImageSide || header.height > tovi::kMaxImageSide ||
        int64_t{header.width} * header.height > tovi::kMaxImagePixels) {
        std::abort();
    }
    if (int64_t{header.width} * header.height > kDecodedPixels) {
        return 0;
    }
    try {
        const tovi::Image image = tovi::DecodeImage(bytes);
        CheckShape(image);
        if (image.width != header.width || image.height != header.height) {
            std::abort();
        }
    } catch (const tovi::ImageError&) {
    }
    try {
        const tovi::Image reduced =
            tovi::DecodeImage(bytes, tovi::ImageFit{37, 23, tovi::ImageFit::Mode::Inside});
        CheckShape(reduced);
        if (reduced.width > 37 || reduced.height > 23) {
            std::abort();
        }
    } catch (const tovi::ImageError&) {
    }
    return 0;
}

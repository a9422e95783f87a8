// The picture formats behind the door of engine/ImageFile: each tells its size from the header
// alone and decodes to RGBA. The door checks the size against its bounds in between, so a
// decoder is only ever run on a picture of a size already accepted.
#pragma once

#include "engine/Image.hpp"
#include "engine/ImageFile.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovi::image {

enum class ImageFormat { PNG, JPEG, BMP };

// By the file's signature; nothing else is ever handed to a decoder.
std::optional<ImageFormat> SniffFormat(std::string_view bytes);

// Each raises ImageError ("the image cannot be decoded: ...") for a header it cannot read.
ImageSize PngSize(std::string_view bytes);
ImageSize JpegSize(std::string_view bytes);
ImageSize BmpSize(std::string_view bytes);

// Each raises ImageError for data it cannot decode and for a picture whose decoded size is not
// the size its header declared.
Image DecodePng(std::string_view bytes);
// Decodes at the smallest of the decoder's own reduced scales that is still at least `atLeast`
// in both directions (the full size when none is).
Image DecodeJpeg(std::string_view bytes, ImageSize atLeast);
Image DecodeBmp(std::string_view bytes);

// An animated GIF's layout, read by walking its blocks without decoding any: the canvas every
// frame is drawn on (large enough for every frame's own rectangle) and the number of frames.
struct GifLayout {
    ImageSize canvas;
    int64_t frames{0};
    // The file ends with the closing byte (viewers show a file without it all the same).
    bool closed{false};
};

bool IsGif(std::string_view bytes);
// Raises ImageError for a file that is cut short or holds a block no GIF has.
GifLayout GifSize(std::string_view bytes);
// Every frame, composed on the canvas as the animation shows it, as RGBA. Raises ImageError for
// data it cannot decode and for fewer frames than `layout` counted.
Animation DecodeGif(std::string_view bytes, const GifLayout& layout);

} // namespace tovi::image

// The picture formats behind the door of engine/ImageFile: each tells its size from the header
// alone and decodes to RGBA. The door checks the size against its bounds in between, so a
// decoder is only ever run on a picture of a size already accepted.
#pragma once

#include "engine/Image.hpp"
#include "engine/ImageFile.hpp"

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

} // namespace tovi::image

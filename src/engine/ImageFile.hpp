// Decoding image files (PNG, JPEG, BMP) into RGBA images, headless: no window or video device.
#pragma once

#include "engine/Error.hpp"
#include "engine/Image.hpp"

#include <filesystem>
#include <string_view>

namespace tovi {

// Bytes that are not a decodable PNG, JPEG or BMP image.
class ImageError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ImageError"; }
};

// Raises ImageError for anything but a whole PNG, JPEG or BMP image.
Image DecodeImage(std::string_view bytes);

// Reads and decodes the file; raises FileError when it cannot be read and ImageError (naming the
// file) when it is not an image.
Image LoadImageFile(const std::filesystem::path& path);

} // namespace tovi

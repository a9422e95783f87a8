// Writing RGBA pictures as PNG files, through an OutputFile.
#pragma once

#include "engine/Image.hpp"

#include <filesystem>
#include <string>

namespace tovi {

// The PNG file's bytes. Raises ImageError when the picture cannot be encoded.
std::string EncodePng(const Image& image);

// Raises FileError when the file cannot be written (the target is left as it was) and
// ImageError when the picture cannot be encoded.
void SavePng(const Image& image, const std::filesystem::path& file);

} // namespace tovi

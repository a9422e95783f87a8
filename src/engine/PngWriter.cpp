/*
 * Encodes the whole picture in memory with libpng's simplified interface, then passes the finished
 * bytes to an OutputFile, so the target changes only once encoding and writing have both
 * succeeded.
 */
#include "engine/PngWriter.hpp"

#include "engine/ImageFile.hpp"
#include "engine/OutputFile.hpp"

#include <png.h>

namespace tovi {

std::string EncodePng(const Image& image) {
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    header.width = static_cast<png_uint_32>(image.width);
    header.height = static_cast<png_uint_32>(image.height);
    header.format = PNG_FORMAT_RGBA;
    // libpng gets a bare pointer and cannot check its length, so the buffer must match exactly: 2
    // x 3 pixels need 24 bytes. Widening before multiplying keeps large sizes from overflowing
    // int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        throw ImageError("cannot encode a picture of " + std::to_string(image.width) + " x " +
                         std::to_string(image.height) + " pixels");
    }
    // The first call only measures.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&header, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
        throw ImageError(std::string("cannot encode the picture: ") + header.message);
    }
    std::string bytes(size, '\0');
    if (png_image_write_to_memory(&header, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
        throw ImageError(std::string("cannot encode the picture: ") + header.message);
    }
    // The second call leaves in size the number of bytes it wrote.
    bytes.resize(size);
    return bytes;
}

void SavePng(const Image& image, const std::filesystem::path& file) {
    // The target is checked before the work of encoding.
    OutputFile output(file);
    // If encoding throws, the destructor of output removes the new file.
    output.Write(EncodePng(image));
    output.Commit();
}

} // namespace tovi

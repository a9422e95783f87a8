// PNG through libpng's simplified reader: the header first, then the whole image as 8-bit RGBA
// (palettes, grey, 16-bit samples and interlacing all converted by the library).
#include "engine/image/ImageFormats.hpp"

#include <cstring>
#include <png.h>
#include <string>

namespace tovi::image {
namespace {

// Frees what libpng holds however the read ends.
class PngRead {
public:
    explicit PngRead(std::string_view bytes) {
        image_.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image_, bytes.data(), bytes.size()) == 0) {
            Fail();
        }
    }
    ~PngRead() { png_image_free(&image_); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    ImageSize Size() const { return {static_cast<int>(image_.width), static_cast<int>(image_.height)}; }

    Image Finish() {
        image_.format = PNG_FORMAT_RGBA;
        Image out;
        out.width = static_cast<int>(image_.width);
        out.height = static_cast<int>(image_.height);
        out.pixels.resize(PNG_IMAGE_SIZE(image_));
        if (png_image_finish_read(&image_, nullptr, out.pixels.data(), 0, nullptr) == 0) {
            Fail();
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const {
        const std::string reason = image_.message[0] != '\0' ? image_.message : "unknown error";
        throw ImageError("the image cannot be decoded: " + reason);
    }

    png_image image_{};
};

} // namespace

ImageSize PngSize(std::string_view bytes) {
    return PngRead(bytes).Size();
}

Image DecodePng(std::string_view bytes) {
    PngRead read(bytes);
    return read.Finish();
}

} // namespace tovi::image

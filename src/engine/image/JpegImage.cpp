// JPEG through TurboJPEG: the header first, then the image as RGBA, decoded straight at a
// reduced scale when a smaller picture is wanted (the decoder skips the detail it would drop).
#include "engine/image/ImageFormats.hpp"

#include <memory>
#include <string>
#include <turbojpeg.h>

namespace tovi::image {
namespace {

struct HandleFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleFree>;

Handle Open() {
    Handle handle(tjInitDecompress());
    if (!handle) {
        throw ImageError(std::string("the image cannot be decoded: ") + tjGetErrorStr2(nullptr));
    }
    return handle;
}

[[noreturn]] void Fail(void* handle) {
    throw ImageError(std::string("the image cannot be decoded: ") + tjGetErrorStr2(handle));
}

const unsigned char* Data(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

ImageSize Header(void* handle, std::string_view bytes) {
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle, Data(bytes), bytes.size(), &width, &height, &subsampling, &colourSpace) !=
        0) {
        Fail(handle);
    }
    return {width, height};
}

// The smallest scale the decoder offers (at most 1) that keeps both sides at least `atLeast`.
ImageSize ScaledSize(ImageSize full, ImageSize atLeast) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    ImageSize best = full;
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const tjscalingfactor& factor = factors[i];
        if (factor.num > factor.denom) {
            continue;
        }
        const ImageSize scaled{TJSCALED(full.width, factor), TJSCALED(full.height, factor)};
        if (scaled.width >= atLeast.width && scaled.height >= atLeast.height &&
            int64_t{scaled.width} * scaled.height < int64_t{best.width} * best.height) {
            best = scaled;
        }
    }
    return best;
}

} // namespace

ImageSize JpegSize(std::string_view bytes) {
    const Handle handle = Open();
    return Header(handle.get(), bytes);
}

Image DecodeJpeg(std::string_view bytes, ImageSize atLeast) {
    const Handle handle = Open();
    const ImageSize size = ScaledSize(Header(handle.get(), bytes), atLeast);
    Image out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4);
    // A warning (a file cut short, extra bytes) still leaves a whole picture, as viewers show it.
    if (tjDecompress2(handle.get(), Data(bytes), bytes.size(), out.pixels.data(), size.width, 0, size.height,
                      TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING) {
        Fail(handle.get());
    }
    return out;
}

} // namespace tovi::image

/*
 * Turns the bytes of a picture into pixels, or into the size they declare, in a fixed order:
 * recognise the format from the leading bytes, read the dimensions from the header, hold them
 * against the bounds, and only then decode and scale. The functions that take bytes run these
 * steps directly; those that take a path read the file first and then run the same steps with the
 * path put before any ImageError. GIFs are recognised separately and pass only through the
 * animation functions, which turn a still picture into a single frame.
 */
#include "engine/ImageFile.hpp"

#include "engine/Files.hpp"
#include "engine/ImageResize.hpp"
#include "engine/InputFile.hpp"
#include "engine/image/ImageFormats.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovi {
namespace {

using image::ImageFormat;

ImageFormat Format(std::string_view bytes) {
    if (bytes.empty()) {
        throw ImageError("not a PNG, JPEG or BMP image: the file is empty");
    }
    const std::optional<ImageFormat> format = image::SniffFormat(bytes);
    if (!format) {
        throw ImageError("not a PNG, JPEG or BMP image");
    }
    return *format;
}

ImageSize HeaderSize(ImageFormat format, std::string_view bytes) {
    switch (format) {
    case ImageFormat::PNG:
        return image::PngSize(bytes);
    case ImageFormat::JPEG:
        return image::JpegSize(bytes);
    case ImageFormat::BMP:
        return image::BmpSize(bytes);
    }
    // Each case returns, so only a value matching none of them gets here; without the throw the
    // function would end with no result, which is undefined.
    throw ImageError("not a PNG, JPEG or BMP image");
}

void CheckBounds(ImageSize size) {
    // The sides are tested first, so the product is formed only from sides within the limit, and
    // in 64 bits. 16384 x 4096 is exactly kMaxImagePixels and passes; 16384 x 4097 is refused.
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxImageSide || size.height > kMaxImageSide ||
        int64_t{size.width} * size.height > kMaxImagePixels) {
        throw ImageError("the picture is " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + " pixels, more than a picture may have (" +
                         std::to_string(kMaxImageSide) + " pixels a side, " +
                         std::to_string(kMaxImagePixels) + " pixels in all)");
    }
}

ImageSize CheckedSize(ImageFormat format, std::string_view bytes) {
    const ImageSize size = HeaderSize(format, bytes);
    CheckBounds(size);
    return size;
}

// Each frame is a picture within the picture bounds, and the frames together within the
// animation's.
AnimationSize CheckedAnimation(const image::GifLayout& layout) {
    CheckBounds(layout.canvas);
    const int64_t pixels = int64_t{layout.canvas.width} * layout.canvas.height;
    // The frame count is tested before it is multiplied, which keeps the product far from
    // overflowing. A canvas of 1024 x 1024 may have 64 frames, exactly the pixel limit; a 65th is
    // refused.
    if (layout.frames > kMaxAnimationFrames || layout.frames * pixels > kMaxAnimationPixels) {
        throw ImageError("the animation has " + std::to_string(layout.frames) + " frames of " +
                         std::to_string(layout.canvas.width) + " x " + std::to_string(layout.canvas.height) +
                         " pixels, more than an animation may hold (" + std::to_string(kMaxAnimationFrames) +
                         " frames, " + std::to_string(kMaxAnimationPixels) + " pixels in all)");
    }
    return {layout.canvas, layout.frames};
}

// What is neither a GIF nor a picture the still door takes.
void RefuseOtherFormats(std::string_view bytes) {
    if (bytes.empty()) {
        throw ImageError("not a GIF, PNG, JPEG or BMP image: the file is empty");
    }
    if (!image::SniffFormat(bytes)) {
        throw ImageError("not a GIF, PNG, JPEG or BMP image");
    }
}

// Expects `size` to have passed CheckBounds already, since nothing here tests it again before the
// decoder runs.
Image Decode(ImageFormat format, std::string_view bytes, ImageSize size, const std::optional<ImageFit>& fit) {
    const ImageSize wanted = fit ? FittedSize(size, *fit) : size;
    Image decoded;
    switch (format) {
    case ImageFormat::PNG:
        decoded = image::DecodePng(bytes);
        break;
    case ImageFormat::JPEG:
        decoded = image::DecodeJpeg(bytes, wanted);
        break;
    case ImageFormat::BMP:
        decoded = image::DecodeBmp(bytes);
        break;
    }
    // Only the JPEG decoder is told the wanted size, so a PNG or BMP to be reduced arrives here at
    // another size and is scaled afterwards.
    if (decoded.width == wanted.width && decoded.height == wanted.height) {
        return decoded;
    }
    return ResizeTo(decoded, wanted.width, wanted.height);
}

// Catches ImageError alone, so a FileError passes through unchanged. Calls must not be nested, or
// the path would stand in the message twice.
template <class Step>
auto NamingTheFile(const std::filesystem::path& path, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const ImageError& e) {
        throw ImageError(path.string() + ": " + e.what());
    }
}

// A still picture tells its size in its first bytes (a JPEG after its metadata, which is most
// often short): a picture too large is refused from them, before the file is read whole.
void CheckSizeFromFirstBytes(const std::filesystem::path& path) {
    constexpr size_t kFirstBytes = size_t{256} << 10;
    InputFile file(path);
    // Up to 256 KiB the whole file is no more than the first read would take, so the check is left
    // to the caller's decoding.
    if (file.size() <= kFirstBytes) {
        return;
    }
    std::string first(kFirstBytes, '\0');
    // Read may deliver less than asked if the file has shrunk since it was opened; the cut drops
    // the zero padding.
    first.resize(file.Read(first.data(), first.size()));
    const std::optional<ImageFormat> format = image::SniffFormat(first);
    if (!format) {
        return;
    }
    std::optional<ImageSize> size;
    try {
        size = HeaderSize(*format, first);
    } catch (const ImageError&) {
        // The header lies further on: the whole file tells.
        return;
    }
    // This stays outside the try above, whose catch would swallow the refusal as if the header
    // were merely incomplete.
    NamingTheFile(path, [&] { CheckBounds(*size); });
}

std::string ReadImageBytes(const std::filesystem::path& path) {
    CheckSizeFromFirstBytes(path);
    // The file is opened anew after the check and may have changed meanwhile, so callers still
    // check the size in the bytes returned here.
    return ReadAllBytes(path, {kMaxImageFileBytes, "a picture file"});
}

} // namespace

ImageSize FittedSize(ImageSize size, const ImageFit& fit) {
    const double across = static_cast<double>(fit.width) / size.width;
    const double up = static_cast<double>(fit.height) / size.height;
    // For 4000 x 3000 in a box of 1000 x 1000 the ratios are 0.25 and 0.333: Inside takes the
    // smaller and gives 1000 x 750, Cover the larger and gives 1333 x 1000. Both sides of `size`
    // must be above zero, as they are divisors.
    const double scale =
        std::min(1.0, fit.mode == ImageFit::Mode::Inside ? std::min(across, up) : std::max(across, up));
    if (scale >= 1.0) {
        return size;
    }
    // A thin picture must not round away to nothing: 5000 x 2 scaled by 0.1 would be 500 x 0, and
    // becomes 500 x 1.
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

ImageSize ReadImageSize(std::string_view bytes) {
    return CheckedSize(Format(bytes), bytes);
}

Image DecodeImage(std::string_view bytes, const std::optional<ImageFit>& fit) {
    const ImageFormat format = Format(bytes);
    return Decode(format, bytes, CheckedSize(format, bytes), fit);
}

Image LoadImageFile(const std::filesystem::path& path, const std::optional<ImageFit>& fit,
                    ImageSize* fileSize) {
    // Read outside NamingTheFile, because the early size check in there already names the file.
    const std::string bytes = ReadImageBytes(path);
    return NamingTheFile(path, [&] {
        const ImageFormat format = Format(bytes);
        const ImageSize size = CheckedSize(format, bytes);
        // Set before decoding, so the caller has the declared size even when Decode throws.
        if (fileSize != nullptr) {
            *fileSize = size;
        }
        return Decode(format, bytes, size, fit);
    });
}

ImageSize ReadImageFileSize(const std::filesystem::path& path) {
    const std::string bytes = ReadImageBytes(path);
    return NamingTheFile(path, [&] { return ReadImageSize(bytes); });
}

AnimationSize ReadAnimationSize(std::string_view bytes) {
    if (image::IsGif(bytes)) {
        return CheckedAnimation(image::GifSize(bytes));
    }
    RefuseOtherFormats(bytes);
    return {ReadImageSize(bytes), 1};
}

Animation DecodeAnimation(std::string_view bytes) {
    if (image::IsGif(bytes)) {
        const image::GifLayout layout = image::GifSize(bytes);
        // Called for its exception only; the layout itself goes on to the decoder, so the blocks
        // are not measured a second time here.
        CheckedAnimation(layout);
        return image::DecodeGif(bytes, layout);
    }
    // Comes before DecodeImage so that the message for unknown bytes lists GIF among the accepted
    // formats.
    RefuseOtherFormats(bytes);
    Animation still;
    still.frames.push_back(DecodeImage(bytes));
    still.delays.push_back(0.1f);
    return still;
}

Animation LoadAnimationFile(const std::filesystem::path& path) {
    const std::string bytes = ReadImageBytes(path);
    return NamingTheFile(path, [&] { return DecodeAnimation(bytes); });
}

namespace image {

// Input shorter than a signature simply does not match it. Two letters are enough for BMP, so
// other data beginning with "BM" is left for the BMP header reader to judge.
std::optional<ImageFormat> SniffFormat(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
        return ImageFormat::PNG;
    }
    if (bytes.starts_with("\xFF\xD8\xFF")) {
        return ImageFormat::JPEG;
    }
    if (bytes.starts_with("BM")) {
        return ImageFormat::BMP;
    }
    return std::nullopt;
}

} // namespace image
} // namespace tovi

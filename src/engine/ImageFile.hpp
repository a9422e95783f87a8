// The one door through which every picture file is decoded (PNG, JPEG, BMP, and GIF animations),
// headless: no window or video device. The header is read first, and a picture larger than any
// real one is refused before a single pixel is decoded; a picture can be reduced while it is
// decoded.
#pragma once

#include "engine/Error.hpp"
#include "engine/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tovi {

// Bytes that are not a decodable PNG, JPEG, BMP or GIF image, or a picture over the bounds below.
class ImageError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ImageError"; }
};

// Illustrations and line pictures are a few thousand pixels a side; these bounds keep a small
// file that declares a huge picture from costing gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{64} << 20;
// An animation is held whole, every frame at its full size: no more frames than this, and no more
// pixels in all than the largest picture.
inline constexpr int64_t kMaxAnimationFrames = 4096;
inline constexpr int64_t kMaxAnimationPixels = kMaxImagePixels;
// Larger picture files are refused before they are read.
inline constexpr uintmax_t kMaxImageFileBytes = uintmax_t{256} << 20;

struct ImageSize {
    int width{0};
    int height{0};

    bool operator==(const ImageSize&) const = default;
};

// How a picture is reduced while it is decoded: to fit inside the box, or to the smallest size
// that still covers it. The aspect is kept and a picture is never enlarged.
struct ImageFit {
    enum class Mode { Inside, Cover };
    int width{0};
    int height{0};
    Mode mode{Mode::Inside};
};

// The size `size` is reduced to by `fit` (at least 1 x 1).
ImageSize FittedSize(ImageSize size, const ImageFit& fit);

// The size the header declares, without decoding. Raises ImageError for anything but a PNG, JPEG
// or BMP header, and for a picture over the bounds.
ImageSize ReadImageSize(std::string_view bytes);

// Raises ImageError for anything but a whole PNG, JPEG or BMP image within the bounds.
Image DecodeImage(std::string_view bytes, const std::optional<ImageFit>& fit = std::nullopt);

// Reads and decodes the file; raises FileError when it cannot be read or is over
// kMaxImageFileBytes, and ImageError (naming the file) when it is not an image. `fileSize`, when
// given, receives the size the file declares (larger than the image when it was reduced).
Image LoadImageFile(const std::filesystem::path& path, const std::optional<ImageFit>& fit = std::nullopt,
                    ImageSize* fileSize = nullptr);

// The size the file's header declares; the same errors as LoadImageFile.
ImageSize ReadImageFileSize(const std::filesystem::path& path);

// The frame size and frame count a GIF's blocks declare (one frame for a PNG, JPEG or BMP),
// without decoding. Raises ImageError for anything else, for a frame over the picture bounds and
// for an animation over the animation bounds.
struct AnimationSize {
    ImageSize frame;
    int64_t frames{0};

    bool operator==(const AnimationSize&) const = default;
};
AnimationSize ReadAnimationSize(std::string_view bytes);

// Every frame of a GIF with its delay; a PNG, JPEG or BMP picture is an animation of one frame.
// Raises ImageError as ReadAnimationSize does, and for data that cannot be decoded.
Animation DecodeAnimation(std::string_view bytes);

// Reads and decodes the file, with LoadImageFile's errors.
Animation LoadAnimationFile(const std::filesystem::path& path);

} // namespace tovi

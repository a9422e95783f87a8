/*
 * Runs image passes on the CPU, over float pixels held in memory, and keeps the list from which
 * the current processor is chosen. A picture is averaged down into a working image, passes read
 * one image and write another, and ReadBack turns the result into bytes. Writing a pass ends in
 * Settle, which applies the format's rounding and moves the version on, so that caches notice the
 * change. Registered processors take precedence over the CPU one, the latest first.
 */
#include "engine/draw/WorkingImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace tovi {
namespace {

// Four floats a pixel, rows from the top without padding, starting as transparent black. Code that
// writes pixels directly has to call Settle afterwards.
class CpuImage final : public WorkingImage {
public:
    CpuImage(ImageProcessor& processor, int width, int height, WorkingFormat format)
        : WorkingImage(processor, width, height, format),
          pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f) {}

    std::vector<float> ReadFloats() const override { return pixels; }

    // An 8-bit image keeps whole 8-bit steps, as an 8-bit render target would.
    void Settle() {
        // In 8 bits 0.5 becomes floor(127.5 + 0.5) / 255 = 128 / 255. Float images are neither
        // clamped nor rounded, but their version still moves on.
        if (format() == WorkingFormat::Rgba8) {
            for (float& v : pixels) {
                v = std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) * (1.0f / 255.0f);
            }
        }
        Touch();
    }

    std::vector<float> pixels;
};

// A box along each row, by running sums, so the cost does not grow with the radius.
void BoxRows(const CpuImage& source, CpuImage& target, int radius) {
    // The target must be another image of the same size: pixels already passed are read again when
    // they leave the window. With radius 1 the row 1, 2, 6 starts with the sum 1 + 1 + 2 = 4, then
    // goes to 9 and 14, each divided by 3.
    const int width = source.width();
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < source.height(); ++y) {
        const float* in = source.pixels.data() + static_cast<std::ptrdiff_t>(y) * width * 4;
        float* out = target.pixels.data() + static_cast<std::ptrdiff_t>(y) * width * 4;
        const auto at = [&](int x) {
            return in + static_cast<std::ptrdiff_t>(std::clamp(x, 0, width - 1)) * 4;
        };
        float sum[4] = {0, 0, 0, 0};
        // The window around pixel 0 reaches past the left edge, where the clamp repeats the first
        // pixel.
        for (int x = -radius; x <= radius; ++x) {
            for (int c = 0; c < 4; ++c) {
                sum[c] += at(x)[c];
            }
        }
        for (int x = 0; x < width; ++x) {
            const float* enter = at(x + radius + 1);
            const float* leave = at(x - radius);
            for (int c = 0; c < 4; ++c) {
                // Written before the sum moves, as it still belongs to the window centred on x.
                out[x * 4 + c] = sum[c] * scale;
                sum[c] += enter[c] - leave[c];
            }
        }
    }
}

// The same down each column, walking whole rows so memory is read in order.
void BoxColumns(const CpuImage& source, CpuImage& target, int radius) {
    const int height = source.height();
    const size_t rowLength = static_cast<size_t>(source.width()) * 4;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const auto row = [&](int y) {
        return source.pixels.data() + static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) *
                                          static_cast<std::ptrdiff_t>(rowLength);
    };
    // One running sum for each float of a row, so a whole row of windows moves down together. As
    // with rows, source and target must be different images.
    std::vector<float> sum(rowLength, 0.0f);
    for (int y = -radius; y <= radius; ++y) {
        const float* in = row(y);
        for (size_t i = 0; i < rowLength; ++i) {
            sum[i] += in[i];
        }
    }
    for (int y = 0; y < height; ++y) {
        float* out =
            target.pixels.data() + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(rowLength);
        const float* enter = row(y + radius + 1);
        const float* leave = row(y - radius);
        for (size_t i = 0; i < rowLength; ++i) {
            out[i] = sum[i] * scale;
            sum[i] += enter[i] - leave[i];
        }
    }
}

class CpuProcessor final : public ImageProcessor {
public:
    std::shared_ptr<WorkingImage> Make(const Image& picture, int width, int height,
                                       WorkingFormat format) override {
        // The image raises both sides to at least 1, and the averaging below uses its final size,
        // so the pixel count matches.
        auto image = std::make_shared<CpuImage>(*this, std::max(width, 1), std::max(height, 1), format);
        image->pixels = AveragedPixels(picture, image->width(), image->height());
        image->Settle();
        return image;
    }

    std::shared_ptr<WorkingImage> Make(int width, int height, WorkingFormat format) override {
        return std::make_shared<CpuImage>(*this, std::max(width, 1), std::max(height, 1), format);
    }

    void BoxBlur(int pass, int radius, const WorkingImage& source, WorkingImage& target) override {
        // Both images are checked before anything is written. A full blur takes two calls, pass 0
        // into a second image and pass 1 out of it.
        const CpuImage& in = Own(source);
        CpuImage& out = Own(target);
        if (radius <= 0 || in.width() == 0 || in.height() == 0) {
            // This replaces the whole pixel vector while the target keeps its width and height, so
            // the two sizes have to agree.
            out.pixels = in.pixels;
        } else if (pass == 0) {
            BoxRows(in, out, radius);
        } else {
            BoxColumns(in, out, radius);
        }
        out.Settle();
    }

    void Copy(const WorkingImage& source, WorkingImage& target) override {
        CpuImage& out = Own(target);
        out.pixels = Own(source).pixels;
        // Copying a float image into an 8-bit one rounds it here.
        out.Settle();
    }

private:
    // The processor check is what makes the downcast valid, since this processor makes only
    // CpuImage objects. They are created non-const, so casting const away to write a target is
    // allowed.
    CpuImage& Own(const WorkingImage& image) const {
        if (&image.processor() != this) {
            throw std::logic_error("a working image went to a processor that did not make it");
        }
        return const_cast<CpuImage&>(static_cast<const CpuImage&>(image));
    }
};

// Trivially destructible, so processors of statics may leave it while the process ends.
struct Registry {
    static constexpr int kMost = 16;
    // Filled from the front in order of registration; entries from count on are not read. The
    // pointers are not owned.
    ImageProcessor* processors[kMost]{};
    int count{0};
};

Registry& Registered() {
    static Registry registry;
    return registry;
}

} // namespace

// The cast drops the fraction: 0.5 gives 128, and 1 gives 255.5 and so 255.
uint8_t WorkingImage::Byte(float value) {
    // Clamped first, so adding a half rounds to the nearest step.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Image WorkingImage::ReadBack() const {
    const std::vector<float> pixels = ReadFloats();
    Image picture;
    picture.width = width_;
    picture.height = height_;
    picture.pixels.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        picture.pixels[i] = Byte(pixels[i]);
    }
    return picture;
}

// Each target pixel covers the source range from x * width / target width up to the next one's
// start. Shrinking 10 pixels to 4 gives 0-2, 2-5, 5-7 and 7-10, without gaps or overlaps. When
// enlarging, a range could be empty, so it is raised to one pixel: 2 to 4 repeats each pixel
// twice.
std::vector<float> AveragedPixels(const Image& picture, int width, int height) {
    std::vector<float> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() <
            static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4) {
        return pixels;
    }
    for (int y = 0; y < height; ++y) {
        const int y0 = y * picture.height / height;
        const int y1 = std::max((y + 1) * picture.height / height, y0 + 1);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * picture.width / width;
            const int x1 = std::max((x + 1) * picture.width / width, x0 + 1);
            float sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = picture.pixels.data() + (static_cast<size_t>(sy) * picture.width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            // Dividing by 255 as well brings the byte sum to 0 ... 1: bytes 100 and 200 give 300 /
            // 510, about 0.59. Alpha is averaged like the colours and does not weight them.
            const float count = static_cast<float>((y1 - y0) * (x1 - x0)) * 255.0f;
            float* out = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = sum[c] / count;
            }
        }
    }
    return pixels;
}

ImageProcessor& ImageProcessor::Cpu() {
    static CpuProcessor processor;
    return processor;
}

// The CPU processor is not in the list, so an empty list falls back to it.
ImageProcessor& ImageProcessor::Current() {
    const Registry& registry = Registered();
    return registry.count == 0 ? Cpu() : *registry.processors[registry.count - 1];
}

// A processor has to be unregistered before it is destroyed, or Current would return a dangling
// reference. The seventeenth at once throws and leaves the list as it was.
void ImageProcessor::Register(ImageProcessor* processor) {
    Registry& registry = Registered();
    if (registry.count == Registry::kMost) {
        throw std::logic_error("too many image processors at once");
    }
    registry.processors[registry.count++] = processor;
}

// Closes the gap and keeps the order: taking B out of A, B, C leaves A, C with C still current.
// Taking out the last makes the one before it current, and an unknown pointer changes nothing.
void ImageProcessor::Unregister(ImageProcessor* processor) {
    Registry& registry = Registered();
    int kept = 0;
    for (int i = 0; i < registry.count; ++i) {
        if (registry.processors[i] != processor) {
            registry.processors[kept++] = registry.processors[i];
        }
    }
    registry.count = kept;
}

} // namespace tovi

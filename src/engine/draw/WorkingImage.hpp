// Working images: pictures that passes read and write where the drawing happens, as render
// targets of the OpenGL ES renderer while one is open, or as float pixels on the CPU otherwise
// (headless plays that draw nothing, the SDL_Renderer fallback). A raw image element can show
// one straight, without reading it back.
//
//     ImageProcessor& processor = ImageProcessor::Current();
//     auto rt1 = processor.Make(picture, w, h, WorkingFormat::RgbaFloat);
//     auto rt2 = processor.Make(w, h, WorkingFormat::RgbaFloat);
//     processor.BoxBlur(0, 3, *rt1, *rt2);   // along rows, 3 pixels either side, edges clamped
//     Image result = rt2->ReadBack();
//
// Every image works with the processor that made it.
#pragma once

#include "engine/Image.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

class ImageProcessor;

// 8-bit working images round every pass to whole 8-bit steps; float ones keep their sums.
enum class WorkingFormat : uint8_t { Rgba8, RgbaFloat };

class WorkingImage {
public:
    virtual ~WorkingImage() = default;
    WorkingImage(const WorkingImage&) = delete;
    WorkingImage& operator=(const WorkingImage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    WorkingFormat format() const { return format_; }
    // Moves on with every pass written into the image; no two images share a version.
    uint64_t version() const { return version_; }
    ImageProcessor& processor() const { return *processor_; }

    // 8-bit RGBA, rows from the top, each value rounded to the nearest step.
    Image ReadBack() const;
    // RGBA floats 0 ... 1, rows from the top.
    virtual std::vector<float> ReadFloats() const = 0;
    // 0 ... 1 to the nearest 8-bit step.
    static uint8_t Byte(float value);

    void Touch() { version_ = NextVersion(); }

protected:
    WorkingImage(ImageProcessor& processor, int width, int height, WorkingFormat format)
        : processor_(&processor), width_(width), height_(height), format_(format) {}

private:
    ImageProcessor* processor_;
    int width_;
    int height_;
    WorkingFormat format_;
    uint64_t version_{NextVersion()};

    static uint64_t NextVersion() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
};

// RGBA floats 0 ... 1 of width x height, rows from the top, each the average of the picture's
// pixels that fall into it (transparent black for a picture without pixels).
std::vector<float> AveragedPixels(const Image& picture, int width, int height);

class ImageProcessor {
public:
    virtual ~ImageProcessor() = default;

    // A working image of width x height (at least 1 x 1) holding the picture, each working pixel
    // the average of the picture's pixels that fall into it.
    virtual std::shared_ptr<WorkingImage> Make(const Image& picture, int width, int height,
                                               WorkingFormat format) = 0;
    // Transparent black.
    virtual std::shared_ptr<WorkingImage> Make(int width, int height, WorkingFormat format) = 0;
    // One pass of a box blur radius pixels either side with edges clamped: pass 0 along rows,
    // pass 1 along columns. Radius 0 copies. The images have one size.
    virtual void BoxBlur(int pass, int radius, const WorkingImage& source, WorkingImage& target) = 0;
    virtual void Copy(const WorkingImage& source, WorkingImage& target) = 0;

    // The processor of the OpenGL ES renderer opened last and still open, else the CPU's.
    static ImageProcessor& Current();
    // The CPU's, always there.
    static ImageProcessor& Cpu();

protected:
    // The renderers' processors make themselves current while they live.
    static void Register(ImageProcessor* processor);
    static void Unregister(ImageProcessor* processor);
};

} // namespace tovi

// A working image of the blur, named as the scene names it: RGBA of the given format where the
// drawing happens (a render target of the OpenGL ES renderer while one is open, float pixels on
// the CPU otherwise). In the 8-bit format every pass rounds its result to whole 8-bit steps.
#pragma once

#include "engine/draw/WorkingImage.hpp"

#include <memory>
#include <string>

namespace tovi {

enum class RenderTextureFormat { ARGB32, ARGBFloat };

inline WorkingFormat WorkingFormatOf(RenderTextureFormat format) {
    return format == RenderTextureFormat::ARGB32 ? WorkingFormat::Rgba8 : WorkingFormat::RgbaFloat;
}

struct RenderTexture {
    std::string name;
    int width{0};
    int height{0};
    RenderTextureFormat format{RenderTextureFormat::ARGBFloat};
    std::shared_ptr<WorkingImage> image;
};

} // namespace tovi

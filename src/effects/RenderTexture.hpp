// A working image of the blur: RGBA in floats, rows from the top. In the 8-bit format every
// pass rounds its result to whole 8-bit steps, as an 8-bit target would.
#pragma once

#include <string>
#include <vector>

namespace tovi {

enum class RenderTextureFormat { ARGB32, ARGBFloat };

struct RenderTexture {
    std::string name;
    int width{0};
    int height{0};
    RenderTextureFormat format{RenderTextureFormat::ARGBFloat};
    // width * height * 4 values, 0 ... 1.
    std::vector<float> pixels;

    RenderTexture() = default;
    RenderTexture(std::string name, int width, int height, RenderTextureFormat format)
        : name(std::move(name)), width(width), height(height), format(format),
          pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {}
};

} // namespace tovi

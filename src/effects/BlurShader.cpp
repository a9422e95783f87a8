/*
 * A box blur computed on the CPU over pixels of four floats. ShaderMaterial::Blit looks up the
 * blur size and calls the shader's pass function, BoxPass, which picks the direction and then
 * rounds the result if the target format needs it. Source and target must be separate textures of
 * the same size, because the running sums still read source pixels at positions already written in
 * the target.
 */
#include "effects/BlurShader.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tovi {
namespace {

// A box along each row, by running sums, so the cost does not grow with the radius.
void BoxRows(const RenderTexture& source, RenderTexture& target, int radius) {
    const int width = source.width;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int y = 0; y < source.height; ++y) {
        const float* in = source.pixels.data() + static_cast<std::ptrdiff_t>(y) * width * 4;
        float* out = target.pixels.data() + static_cast<std::ptrdiff_t>(y) * width * 4;
        const auto at = [&](int x) {
            // Positions past either end read the edge pixel, so the window always holds 2 * radius
            // + 1 samples and the scale stays constant.
            return in + static_cast<std::ptrdiff_t>(std::clamp(x, 0, width - 1)) * 4;
        };
        float sum[4] = {0, 0, 0, 0};
        // Fills the window around x = 0; with radius 2 that is pixel 0 three times, then pixels 1
        // and 2.
        for (int x = -radius; x <= radius; ++x) {
            for (int c = 0; c < 4; ++c) {
                sum[c] += at(x)[c];
            }
        }
        for (int x = 0; x < width; ++x) {
            // The sum is written for x first and then moved on to x + 1: with radius 2 at x = 5
            // the window 3 ... 7 loses 3 and gains 8.
            const float* enter = at(x + radius + 1);
            const float* leave = at(x - radius);
            for (int c = 0; c < 4; ++c) {
                out[x * 4 + c] = sum[c] * scale;
                sum[c] += enter[c] - leave[c];
            }
        }
    }
}

// The same down each column, walking whole rows so memory is read in order.
void BoxColumns(const RenderTexture& source, RenderTexture& target, int radius) {
    const int height = source.height;
    const size_t rowLength = static_cast<size_t>(source.width) * 4;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    const auto row = [&](int y) {
        return source.pixels.data() + static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) *
                                          static_cast<std::ptrdiff_t>(rowLength);
    };
    // One running sum for each channel of each column, so the whole row of windows slides down
    // together.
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

void BoxPass(int pass, const RenderTexture& source, RenderTexture& target, float blurSize) {
    // The sign is ignored and the fraction cut off: 2.9 blurs with radius 2, and 0.5 gives radius
    // 0, a plain copy.
    const int radius = static_cast<int>(std::abs(blurSize));
    if (radius == 0 || source.width == 0 || source.height == 0) {
        // An empty texture must not reach the box passes, where the clamp's upper bound would be
        // -1. The copy still goes through the rounding below.
        target.pixels = source.pixels;
    } else if (pass == 0) {
        BoxRows(source, target, radius);
    } else {
        BoxColumns(source, target, radius);
    }
    if (target.format == RenderTextureFormat::ARGB32) {
        for (float& v : target.pixels) {
            // Rounds to the nearest of the 256 levels an 8-bit channel can hold: 0.5 becomes 128 /
            // 255, about 0.502.
            v = std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f) * (1.0f / 255.0f);
        }
    }
}

} // namespace

const BlurShader* BlurShader::Find(std::string_view name) {
    // Static, so the pointer handed out stays valid for the materials that keep it.
    static const BlurShader builtIn{"Pellam/Blur", 2, &BoxPass};
    return name == builtIn.name ? &builtIn : nullptr;
}

float ShaderMaterial::GetFloat(const std::string& name) const {
    const auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

void ShaderMaterial::Blit(const RenderTexture& source, RenderTexture& target, int pass) const {
    // A material whose "_BlurSize" was never set passes 0, which makes the pass a copy.
    shader_->pass(pass, source, target, GetFloat("_BlurSize"));
}

} // namespace tovi

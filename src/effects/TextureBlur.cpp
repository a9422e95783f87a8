/*
 * Blurs a shrunken float copy of a picture with a two-pass shader and hands the result back as an
 * 8-bit image. The constructor averages the picture into rt1; Step runs both passes, StepHalf one
 * at a time, and after either rt1 holds the newest result. Texture converts rt1 only when a step
 * has made the cached picture stale. All blurs share one material, and after Dispose the other
 * methods of an instance throw.
 */
#include "effects/TextureBlur.hpp"

#include "effects/DisposedObjectError.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovi {
namespace {

std::unique_ptr<ShaderMaterial>& MaterialSlot() {
    static std::unique_ptr<ShaderMaterial> material;
    return material;
}

constexpr const char* kShaderName = "Pellam/Blur";
constexpr const char* kSizeParameter = "_BlurSize";

} // namespace

// Read only when the shared material is made; a shader set later has no effect until
// DestroyMaterial has dropped that material. Null means the lookup by kShaderName.
const BlurShader* TextureBlur::blurShader = nullptr;

ShaderMaterial& TextureBlur::BlurMaterial() {
    auto& material = MaterialSlot();
    if (!material) {
        const BlurShader* shader = blurShader != nullptr ? blurShader : BlurShader::Find(kShaderName);
        material = std::make_unique<ShaderMaterial>(*shader);
    }
    return *material;
}

void TextureBlur::DestroyMaterial() {
    MaterialSlot().reset();
}

TextureBlur::TextureBlur(const Image& texture, int downSample, RenderTextureFormat rtFormat,
                         const std::string& name) {
    const int factor = std::max(downSample, 1);
    const int width = std::max(texture.width / factor, 1);
    const int height = std::max(texture.height / factor, 1);
    rt1 = std::make_unique<RenderTexture>("Blur_" + name + "_RT1", width, height, rtFormat);
    rt2 = std::make_unique<RenderTexture>("Blur_" + name + "_RT2", width, height, rtFormat);
    // A picture with no area or too few bytes for its size is not read; both working images then
    // stay all zeros.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() <
            static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4) {
        return;
    }
    // Each working pixel averages the picture's pixels that fall into it.
    for (int y = 0; y < height; ++y) {
        // The integer bounds meet without gaps or overlap: 5 rows shrunk to 2 give rows 0 to 1 and
        // 2 to 4, so no source row is lost or counted twice.
        const int y0 = y * texture.height / height;
        const int y1 = std::max((y + 1) * texture.height / height, y0 + 1);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * texture.width / width;
            const int x1 = std::max((x + 1) * texture.width / width, x0 + 1);
            float sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = texture.pixels.data() + (static_cast<size_t>(sy) * texture.width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            // Dividing by 255 as well brings the mean into 0 ... 1: values 100 and 200 give 300 /
            // 510, about 0.59.
            const float count = static_cast<float>((y1 - y0) * (x1 - x0)) * 255.0f;
            float* out = rt1->pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = sum[c] / count;
            }
        }
    }
}

void TextureBlur::CheckNotDisposed() const {
    if (_disposed) {
        throw DisposedObjectError("TextureBlur");
    }
}

void TextureBlur::Step(int blurSize) {
    CheckNotDisposed();
    // After an odd number of half steps only the second pass is owed, so this call runs that one
    // alone, with the size given now.
    if (_half) {
        StepHalf(blurSize);
        return;
    }
    ShaderMaterial& material = BlurMaterial();
    material.SetFloat(kSizeParameter, static_cast<float>(blurSize));
    material.Blit(*rt1, *rt2, 0);
    material.Blit(*rt2, *rt1, 1);
    cacheValidity = false;
}

// Runs pass 0 and pass 1 in turn. The swap keeps the newest result in rt1, so two calls with one
// size do the work of a single Step.
void TextureBlur::StepHalf(int blurSize) {
    CheckNotDisposed();
    ShaderMaterial& material = BlurMaterial();
    material.SetFloat(kSizeParameter, static_cast<float>(blurSize));
    material.Blit(*rt1, *rt2, _half ? 1 : 0);
    std::swap(rt1, rt2);
    _half = !_half;
    cacheValidity = false;
}

void TextureBlur::RenderTextureImmediate() {
    CheckNotDisposed();
    // A new image is made each time, so pictures handed out earlier keep their content while the
    // blur goes on.
    auto picture = std::make_shared<Image>();
    picture->width = rt1->width;
    picture->height = rt1->height;
    picture->pixels.resize(rt1->pixels.size());
    const float* in = rt1->pixels.data();
    uint8_t* out = picture->pixels.data();
    for (size_t i = 0; i < rt1->pixels.size(); ++i) {
        // Rounded to the nearest step; the value is clamped to 0 ... 1 first, so adding a half is
        // enough.
        out[i] = static_cast<uint8_t>(std::clamp(in[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    _textureCache = std::move(picture);
    cacheValidity = true;
}

std::shared_ptr<const Image> TextureBlur::Texture() {
    CheckNotDisposed();
    if (!cacheValidity) {
        RenderTextureImmediate();
    }
    return _textureCache;
}

bool TextureBlur::IsHalf() const {
    CheckNotDisposed();
    return _half;
}

// The reference is good until the next step or Dispose: StepHalf swaps the two images, which
// leaves an old reference on the scratch one.
const RenderTexture& TextureBlur::DestRenderTexture() const {
    CheckNotDisposed();
    return *rt1;
}

// Can be called repeatedly. Pictures already returned by Texture live on with their holders, which
// lets ImageBlurGPU dispose of the blur right after taking the last one.
void TextureBlur::Dispose() {
    if (_disposed) {
        return;
    }
    rt1.reset();
    rt2.reset();
    _textureCache.reset();
    cacheValidity = false;
    _disposed = true;
}

} // namespace tovi

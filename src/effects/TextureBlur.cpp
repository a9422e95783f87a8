/*
 * Blurs a picture by drawing it back and forth between two working images with one material that
 * all instances share. The constructor loads the picture, Step and StepHalf run the passes and
 * mark the cached picture stale, and Texture reads back only then. Since the material is shared,
 * each step sets its own blur size before drawing.
 */
#include "effects/TextureBlur.hpp"

#include "effects/DisposedObjectError.hpp"

#include <algorithm>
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

const BlurShader* TextureBlur::blurShader = nullptr;

ShaderMaterial& TextureBlur::BlurMaterial() {
    auto& material = MaterialSlot();
    if (!material) {
        // blurShader is read only while the slot is empty, so a shader set later has no effect
        // until DestroyMaterial.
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
    // A factor below 1 counts as 1. Division rounds down: 1001 x 3 with downSample 4 gives 250 x
    // 1, the height's 0 being raised to 1.
    const int factor = std::max(downSample, 1);
    const int width = std::max(texture.width / factor, 1);
    const int height = std::max(texture.height / factor, 1);
    ImageProcessor& processor = ImageProcessor::Current();
    const WorkingFormat format = WorkingFormatOf(rtFormat);
    // Each working pixel averages the picture's pixels that fall into it.
    rt1 = std::make_unique<RenderTexture>(RenderTexture{"Blur_" + name + "_RT1", width, height, rtFormat,
                                                        processor.Make(texture, width, height, format)});
    rt2 = std::make_unique<RenderTexture>(RenderTexture{"Blur_" + name + "_RT2", width, height, rtFormat,
                                                        processor.Make(width, height, format)});
}

void TextureBlur::CheckNotDisposed() const {
    if (_disposed) {
        throw DisposedObjectError("TextureBlur");
    }
}

void TextureBlur::Step(int blurSize) {
    CheckNotDisposed();
    // Pass 0 has already run, so only pass 1 is left; it uses the blurSize given now, even if the
    // first half had another.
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

void TextureBlur::StepHalf(int blurSize) {
    CheckNotDisposed();
    ShaderMaterial& material = BlurMaterial();
    material.SetFloat(kSizeParameter, static_cast<float>(blurSize));
    material.Blit(*rt1, *rt2, _half ? 1 : 0);
    // The pass drew into rt2, so the pointers trade places to keep the result in rt1. A reference
    // taken earlier from DestRenderTexture now names the pass's source.
    std::swap(rt1, rt2);
    _half = !_half;
    cacheValidity = false;
}

void TextureBlur::RenderTextureImmediate() {
    CheckNotDisposed();
    // A fresh Image each time leaves pictures handed out earlier unchanged.
    _textureCache = std::make_shared<Image>(rt1->image->ReadBack());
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

const RenderTexture& TextureBlur::DestRenderTexture() const {
    CheckNotDisposed();
    return *rt1;
}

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

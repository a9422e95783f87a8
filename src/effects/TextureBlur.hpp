// The blur core: two working images of a picture, blurred a step (both passes of the blur
// shader) or half a step (one pass) at a time, and read back into a picture. rt1 always holds
// the current result. Once disposed, every operation but Dispose raises DisposedObjectError.
#pragma once

#include "effects/BlurShader.hpp"
#include "effects/RenderTexture.hpp"
#include "engine/Image.hpp"

#include <memory>
#include <string>

namespace tovi {

class TextureBlur {
public:
    // The shader every blur uses; ImageBlurGPU sets it. Without one, "Pellam/Blur".
    static const BlurShader* blurShader;
    // Built on first use from blurShader (or the shader found by name) and reused afterwards.
    static ShaderMaterial& BlurMaterial();
    // Drops the material; the next use builds it again from the shader set then.
    static void DestroyMaterial();

    // Working images of the picture's size divided by downSample (at least 1 x 1), named
    // "Blur_" + name + "_RT1" and "_RT2"; the picture is copied into rt1 (averaged down when
    // downSample > 1).
    TextureBlur(const Image& texture, int downSample, RenderTextureFormat rtFormat,
                const std::string& name = "");

    // A full step; completes a pending half step instead when there is one.
    void Step(int blurSize);
    // One pass: pass 0, or pass 1 when a half step is pending.
    void StepHalf(int blurSize);
    // Reads rt1 back into a new 8-bit picture and keeps it as the cache.
    void RenderTextureImmediate();
    // The read-back picture of the current result (read back only when it changed).
    std::shared_ptr<const Image> Texture();

    bool IsHalf() const;
    const RenderTexture& DestRenderTexture() const;
    bool Disposed() const { return _disposed; }
    // Releases the working images; again is harmless.
    void Dispose();

private:
    void CheckNotDisposed() const;

    std::shared_ptr<const Image> _textureCache;
    bool _half{false};
    std::unique_ptr<RenderTexture> rt1;
    std::unique_ptr<RenderTexture> rt2;
    bool cacheValidity{false};
    bool _disposed{false};
};

} // namespace tovi

// The blur's two passes and the material that carries their parameter. Pass 0 blurs along rows,
// pass 1 along columns, each a box of "_BlurSize" pixels either side with edges clamped, so two
// passes make one blur step and repeated steps come ever closer to a Gaussian blur. The passes
// run where the working images are: as a fragment shader of the OpenGL ES renderer, or on the
// CPU.
#pragma once

#include "effects/RenderTexture.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace tovi {

struct BlurShader {
    std::string name;
    int passCount{2};
    // Writes the pass of source into target (same size).
    void (*pass)(int pass, const RenderTexture& source, RenderTexture& target, float blurSize){nullptr};

    // The shader of that name, or nullptr; "Pellam/Blur" is the built-in blur.
    static const BlurShader* Find(std::string_view name);
};

class ShaderMaterial {
public:
    explicit ShaderMaterial(const BlurShader& shader) : shader_(&shader) {}

    const BlurShader& shader() const { return *shader_; }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    // 0 for a parameter never set.
    float GetFloat(const std::string& name) const;

    // Renders source into target with one pass of the shader ("_BlurSize" as set).
    void Blit(const RenderTexture& source, RenderTexture& target, int pass) const;

private:
    const BlurShader* shader_;
    std::unordered_map<std::string, float> floats_;
};

} // namespace tovi

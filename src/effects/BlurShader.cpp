/*
 * Looks up the built-in blur by name and runs its passes through a material, which hands over the
 * "_BlurSize" it stores.
 */
#include "effects/BlurShader.hpp"

#include <cmath>

namespace tovi {
namespace {

// Both passes on the processor that holds the working images.
void BoxPass(int pass, const RenderTexture& source, RenderTexture& target, float blurSize) {
    // The sign is ignored and the fraction cut off, so -2.7 blurs with 2.
    source.image->processor().BoxBlur(pass, static_cast<int>(std::abs(blurSize)), *source.image,
                                      *target.image);
}

} // namespace

const BlurShader* BlurShader::Find(std::string_view name) {
    // One static instance, so the pointer a material keeps stays valid.
    static const BlurShader builtIn{"Pellam/Blur", 2, &BoxPass};
    return name == builtIn.name ? &builtIn : nullptr;
}

float ShaderMaterial::GetFloat(const std::string& name) const {
    const auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

void ShaderMaterial::Blit(const RenderTexture& source, RenderTexture& target, int pass) const {
    shader_->pass(pass, source, target, GetFloat("_BlurSize"));
}

} // namespace tovi

// The programs every renderer on a context shares: sprites (textured, coloured triangles in
// pixels), the box blur of working images, and the chart effects (compiled on first use; one
// that does not build is said once in the log and left out). Made and used with the context
// current.
#pragma once

#include "engine/draw/ScreenEffects.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/GlContext.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tovi {

struct SpriteProgram {
    GLuint program{0};
    // 2 / width, 2 / height of the target.
    GLint toClip{-1};
    GLint picture{-1};
};

struct BlurProgram {
    GLuint program{0};
    GLint source{-1};
    GLint direction{-1};
    GLint radius{-1};
};

struct EffectPass {
    GLuint program{0};
    GLint screenTexture{-1};
    GLint screenSize{-1};
    GLint time{-1};
    // One per parameter of the effect, -1 for one the shader does not read.
    std::vector<GLint> parameters;
};

class GlPrograms {
public:
    // Raises GlError when one of the renderer's own programs does not build.
    explicit GlPrograms(GlApi api);
    ~GlPrograms();
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    const SpriteProgram& sprite() const { return sprite_; }
    // The sprite program's colours alone, for plain shapes: no texel read.
    const SpriteProgram& plain() const { return plain_; }
    const BlurProgram& blur() const { return blur_; }
    // The effect's pass, nullptr when its shader does not build (warned the first time).
    const EffectPass* Effect(const EffectProgram& effect);
    // Draws the square covering the target (position -1 ... 1) with the bound program.
    void DrawFullScreen() const;

private:
    GlApi api_;
    SpriteProgram sprite_;
    SpriteProgram plain_;
    BlurProgram blur_;
    GLuint square_{0};
    GLuint squareVertices_{0};
    std::unordered_map<uint64_t, std::unique_ptr<EffectPass>> effects_;
};

} // namespace tovi

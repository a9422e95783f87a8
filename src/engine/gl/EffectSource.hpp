// Chart effects are fragment shaders of GLSL 1.00 as chart makers write them (`varying vec2
// uv`, `texture2D`, `gl_FragColor`). An OpenGL ES 3.0 context compiles them as they stand; for a
// desktop core context they are put into GLSL 3.30 words, keeping their line numbers, so the
// compiler's messages still point into the file.
#pragma once

#include "engine/gl/GlContext.hpp"

#include <string>
#include <string_view>

namespace tovi {

// The effect's fragment shader as the context compiles it.
std::string EffectFragmentFor(GlApi api, std::string_view source);
// The vertex shader every effect runs with: the square over the target, `uv` 0 ... 1 from its
// bottom left.
std::string EffectVertexFor(GlApi api);

} // namespace tovi

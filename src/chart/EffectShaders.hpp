// What the effects know of their shaders' parameters: the table of the ten built-in shaders
// (names, and each parameter's type and default), and the parameters a custom fragment shader
// declares in its text, one a line:
//
//     uniform float amount; // %0.0% anything after the closing mark is ignored
//     uniform vec2 centre;  // %0.5, 0.5%
//
// The GLSL of the built-ins is the renderer's; this is only the data both sides agree on.
#pragma once

#include "chart/ChartEffects.hpp"
#include "engine/Error.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// A custom shader whose declarations cannot be used. The message names the file and the line
// ("fx/wobble.glsl line 9: uniform amount: ...").
class ShaderParameterError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ShaderParameterError"; }
};

// The name the file uses ("chromatic", "circleBlur", ...).
std::string_view BuiltinShaderName(BuiltinShader shader);
// The built-in of that name (exact case); nothing for another name.
std::optional<BuiltinShader> BuiltinShaderNamed(std::string_view name);
// Every built-in, in the enumeration's order.
const std::array<BuiltinShader, kBuiltinShaderCount>& BuiltinShaders();

// The built-in's parameters in a fixed order, with the defaults every player uses.
const std::vector<ShaderParameter>& BuiltinShaderParameters(BuiltinShader shader);

// Names the host gives every custom shader, which a parameter may not take.
inline constexpr std::array<std::string_view, 7> kReservedUniforms{
    "uv", "screenTexture", "screenSize", "time", "Model", "Projection", "UVScale"};

// The parameters `source` declares (float, vec2 or vec4, each with its %default%), in order. A
// vector's default is its numbers apart by commas or spaces, or one number for every component.
// Uniforms without a %default% comment are not parameters. Raises ShaderParameterError, naming
// `file` and the line, for a declaration of another type, a default that is not numbers of the
// type's count, a reserved name, or a name declared twice.
std::vector<ShaderParameter> ReadShaderParameters(std::string_view source, std::string_view file);

} // namespace tovi

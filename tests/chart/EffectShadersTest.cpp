// The built-in shaders' table and the parameters custom shaders declare in their text.
#include "chart/EffectShaders.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Two layers of checks: the first loop holds for whatever BuiltinShaders() lists, so a shader
// added there is tested for its name's round trip and for having parameters, while the case list
// pins chosen types and defaults by hand.
TEST(EffectShaders, BuiltinNamesAndDefaults) {
    for (const BuiltinShader shader : BuiltinShaders()) {
        EXPECT_EQ(BuiltinShaderNamed(BuiltinShaderName(shader)), shader);
        EXPECT_FALSE(BuiltinShaderParameters(shader).empty()) << BuiltinShaderName(shader);
    }
    EXPECT_EQ(BuiltinShaderNamed("Chromatic"), std::nullopt) << "names keep their case";
    EXPECT_EQ(BuiltinShaderNamed("blur"), std::nullopt);

    const struct {
        BuiltinShader shader;
        const char* parameter;
        // Built-in shaders may have Int parameters such as sampleCount; a custom shader that
        // declares an int with a default is refused, as DeclarationsThatCannotBeUsed shows.
        ParameterType type;
        EffectValue value;
    } cases[] = {
        {BuiltinShader::Chromatic, "sampleCount", ParameterType::Int, {{3}}},
        {BuiltinShader::Chromatic, "power", ParameterType::Float, {{0.01f}}},
        {BuiltinShader::Fisheye, "power", ParameterType::Float, {{-0.1f}}},
        {BuiltinShader::Glitch, "blockCount", ParameterType::Float, {{30.5f}}},
        {BuiltinShader::Noise, "seed", ParameterType::Float, {{81}}},
        {BuiltinShader::RadialBlur, "sampleCount", ParameterType::Int, {{3}}},
        {BuiltinShader::Shockwave, "expand", ParameterType::Float, {{10}}},
        {BuiltinShader::Vignette, "color", ParameterType::Vec4, {{0, 0, 0, 1}}},
        {BuiltinShader::Vignette, "radius", ParameterType::Float, {{15}}},
    };
    for (const auto& c : cases) {
        const std::vector<ShaderParameter>& parameters = BuiltinShaderParameters(c.shader);
        const auto found = std::find_if(parameters.begin(), parameters.end(),
                                        [&](const ShaderParameter& p) { return p.name == c.parameter; });
        // Has to be an ASSERT: the lines below dereference found, which would be the end iterator
        // for a missing name. It also ends the test, so the later cases are not run.
        ASSERT_NE(found, parameters.end()) << BuiltinShaderName(c.shader) << "." << c.parameter;
        EXPECT_EQ(found->type, c.type) << c.parameter;
        EXPECT_EQ(found->defaultValue, c.value) << BuiltinShaderName(c.shader) << "." << c.parameter;
    }
    // The cases above look parameters up by name and would not notice an extra or a missing one;
    // the sizes do.
    EXPECT_EQ(BuiltinShaderParameters(BuiltinShader::Shockwave).size(), 6u);
    EXPECT_EQ(BuiltinShaderParameters(BuiltinShader::Glitch).size(), 5u);
}

TEST(EffectShaders, CustomDeclarations) {
    // Only a uniform with a %...% default in its comment becomes a parameter. So screenTexture,
    // screenSize, time and plain are passed over without an error, as is the declaration that is
    // itself commented out. The desat line adds a precision qualifier, uneven spaces, no space
    // before the % and a carriage return at its end.
    const std::string source = "#version 100\n"
                               "precision mediump float;\n"
                               "varying vec2 uv;\n"
                               "uniform sampler2D screenTexture;\n"
                               "uniform vec2 screenSize;\n"
                               "uniform float time;\n"
                               "uniform float amount; // %0.0% horizontal wobble in pixels\n"
                               "  uniform   highp float desat;//%0.5% 0..1\r\n"
                               "uniform vec2 centre; // %0.25, 0.75%\n"
                               "uniform vec4 tint; // %1 0.5,0.25   1%\n"
                               "uniform vec4 grey; // %0.5%\n"
                               "uniform float plain; // a comment without a default\n"
                               "// uniform float commented; // %1%\n"
                               "uniform float nearly; // %-1e-2%\n";
    // In the order of declaration. Numbers may be parted by commas, spaces or both, so "1 0.5,0.25
    // 1" gives four; a single number for a vec4 fills all four components, as grey shows;
    // exponents are read, -1e-2 being -0.01.
    const std::vector<ShaderParameter> expected = {
        {"amount", ParameterType::Float, {{0}}},
        {"desat", ParameterType::Float, {{0.5f}}},
        {"centre", ParameterType::Vec2, {{0.25f, 0.75f}}},
        {"tint", ParameterType::Vec4, {{1, 0.5f, 0.25f, 1}}},
        {"grey", ParameterType::Vec4, {{0.5f, 0.5f, 0.5f, 0.5f}}},
        {"nearly", ParameterType::Float, {{-0.01f}}},
    };
    EXPECT_EQ(ReadShaderParameters(source, "fx/wobble.glsl"), expected);
}

TEST(EffectShaders, DeclarationsThatCannotBeUsed) {
    // A bad type or a host's name is an error only when the line asks to be a parameter: "uniform
    // float time;" without a default passes in CustomDeclarations, but with %0% it throws.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"uniform int count; // %3%",
         "fx/a.glsl line 2: uniform count: a parameter is a float, vec2 or vec4, not int"},
        {"uniform vec3 tint; // %1, 1, 1%",
         "fx/a.glsl line 2: uniform tint: a parameter is a float, vec2 or vec4, not vec3"},
        {"uniform vec2 at; // %1, 2, 3%",
         "fx/a.glsl line 2: uniform at: the default \"1, 2, 3\" is not 2 numbers"},
        {"uniform float x; // %one%", "fx/a.glsl line 2: uniform x: the default \"one\" is not a number"},
        {"uniform float x; // %%", "fx/a.glsl line 2: uniform x: the default \"\" is not a number"},
        {"uniform float x; // %0.5", "fx/a.glsl line 2: uniform x: the default has no closing %"},
        {"uniform float time; // %0%",
         "fx/a.glsl line 2: uniform time: the name is the host's own and cannot be a parameter"},
        {"uniform mat4 Model; // %1%",
         "fx/a.glsl line 2: uniform Model: a parameter is a float, vec2 or vec4, not mat4"},
        {"uniform float UVScale; // %1%",
         "fx/a.glsl line 2: uniform UVScale: the name is the host's own and cannot be a parameter"},
        {"uniform float x; // %1%\nuniform float x; // %2%", "fx/a.glsl line 3: uniform x: declared twice"},
    };
    for (const auto& c : cases) {
        const std::string source = std::string("precision mediump float;\n") + c.line + "\n";
        try {
            ReadShaderParameters(source, "fx/a.glsl");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << c.line << ": read";
        } catch (const ShaderParameterError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace tovi

// The effects a level carries beside its chart (its extra.json): full-screen shader passes over
// spans of game time, and background videos. Plain data, read once with the level and never
// changed after; EffectTimeline.hpp evaluates it at a game time.
//
// Invariants, as the reader (ExtraJsonReader.hpp) leaves them:
// - every time is in seconds of game time (the chart's time, in which the notes lie);
// - every file named (custom shaders, videos) is a regular file inside the level folder;
// - each effect has exactly one value per parameter of its shader, in the shader's order, and
//   each value has the parameter's type (a colour already divided by 255, an Int whole);
// - keyframes are sorted by start time, file order kept among equal starts;
// - effects and videos keep the order of the file, which is the order their passes chain in.
#pragma once

#include "chart/ShapedEase.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

// How a parameter reaches its shader: a float, an int (a whole number held as a float), or a
// vector of two or four floats.
enum class ParameterType : uint8_t { Float, Int, Vec2, Vec4 };

// How many of an EffectValue's components a type uses: 1, 1, 2 or 4.
constexpr int ComponentCount(ParameterType type) {
    return type == ParameterType::Vec2 ? 2 : type == ParameterType::Vec4 ? 4 : 1;
}

// A parameter's value; the components past its type's count are 0.
struct EffectValue {
    std::array<float, 4> v{};

    bool operator==(const EffectValue&) const = default;
};

// A tunable uniform of a shader and the value it has where the effect does not set it.
struct ShaderParameter {
    std::string name;
    ParameterType type{ParameterType::Float};
    EffectValue defaultValue;

    bool operator==(const ShaderParameter&) const = default;
};

// The ten shaders every player has, by their names in the file.
enum class BuiltinShader : uint8_t {
    Chromatic,
    CircleBlur,
    Fisheye,
    Glitch,
    Grayscale,
    Noise,
    Pixel,
    RadialBlur,
    Shockwave,
    Vignette,
};
inline constexpr size_t kBuiltinShaderCount = 10;

// A shader some effect uses; each is kept once however many effects use it.
struct EffectShader {
    // The name as the file writes it: a built-in's ("shockwave") or a custom shader's path
    // from the level folder, leading "/" included ("/fx/wobble.glsl").
    std::string name;
    // Which built-in it is; absent for a custom shader.
    std::optional<BuiltinShader> builtin;
    // A custom shader's full path and its text (GLSL 1.00 as written); empty for a built-in.
    std::string file;
    std::string source;
    // Its tunable parameters: the built-in table's, or those the text declares, in order.
    std::vector<ShaderParameter> parameters;
};

// One stretch of an animated value: from `start` at startTime to `end` at endTime, along the
// ease (the RPE easing kind with its easingLeft ... easingRight slice).
struct EffectKeyframe {
    double startTime{0};
    double endTime{0};
    EffectValue start;
    EffectValue end;
    // The file's easing number, for reports; `ease` is what it means.
    int32_t easingType{1};
    PreparedShape ease;
};

// A constant, or keyframes. Before the first keyframe the value is its start; inside one it
// eases; from a keyframe's end until the next starts it holds that end; after the last, the
// last end.
struct AnimatedValue {
    EffectValue constant;
    std::vector<EffectKeyframe> keyframes;
    // Whether the file gives it; otherwise `constant` is the declared default.
    bool written{false};
};

struct ChartEffect {
    // Its place in the file's list, which the file's messages name (effects left out leave gaps).
    size_t entry{0};
    // Active on [start, end), in seconds.
    double start{0};
    double end{0};
    // Index into ChartEffects::shaders.
    size_t shader{0};
    // Over the heads-up display too, not only the chart.
    bool global{false};
    // One per parameter of the shader, in its order.
    std::vector<AnimatedValue> values;
};

// How a video is fitted to the window: covering it with the overflow cropped evenly
// (cropCenter), letterboxed inside it (inside), or stretched to it (fit).
enum class VideoScale : uint8_t { CropCenter, Inside, Fit };

struct BackgroundVideo {
    // Its place in the file's list.
    size_t entry{0};
    // The path as the file writes it, and its full path.
    std::string name;
    std::string file;
    // The game time at which the video's own time 0 plays; before it the video is not drawn.
    // Past its last frame the video holds that frame.
    double start{0};
    VideoScale scale{VideoScale::CropCenter};
    // Floats: opacity (1 by default) and the opacity of a black cover over it (0 by default).
    AnimatedValue alpha;
    AnimatedValue dim;
};

struct ChartEffects {
    // The effects file read.
    std::string file;
    std::vector<EffectShader> shaders;
    std::vector<ChartEffect> effects;
    std::vector<BackgroundVideo> videos;
    // What was left out and why, each naming the effects file and the field or file
    // ("extra.json: effects[2].vars.power: expected a number; the effect is left out").
    std::vector<std::string> warnings;
};

} // namespace tovi

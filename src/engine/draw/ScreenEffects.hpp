// Full-screen shader passes over the drawn frame, as a scene hands them to the renderer: the
// effects active this frame in the order their passes chain, each a fragment shader with its
// parameters' values. A `global` effect covers the heads-up display too; the others only the
// backdrop and the chart beneath it. The renderer finds the component in the scene like the
// camera; a renderer without shaders (the SDL_Renderer fallback) draws the frame without them.
#pragma once

#include "engine/Component.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tovi {

enum class EffectUniformType : uint8_t { Float, Int, Vec2, Vec4 };

struct EffectParameter {
    std::string name;
    EffectUniformType type{EffectUniformType::Float};
};

// A fragment shader of GLSL 1.00 that reads `uv`, `screenTexture`, `screenSize` and `time`:
// a built-in (its text is the renderer's) or one a chart brings (its text as written).
struct EffectProgram {
    // Named in warnings: the built-in's name, or the shader's file.
    std::string name;
    bool builtin{false};
    std::string source;
    std::vector<EffectParameter> parameters;
    // Tells programs apart for the renderer's cache, whatever memory they take.
    uint64_t id{NextId()};

    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
};

struct ScreenEffect {
    const EffectProgram* program{nullptr};
    bool global{false};
    // One per parameter of the program, in its order; the components past a type's count are
    // left out.
    std::span<const std::array<float, 4>> values;
};

class ScreenEffects final : public Component {
public:
    // Refilled every frame; the capacity stays.
    std::vector<ScreenEffect> effects;
    // What the shaders' `time` reads: seconds of the chart.
    double time{0};
};

} // namespace tovi

// What each built-in chart effect costs at 1920 x 1080 on the OpenGL ES renderer without a window
// (Mesa's software rasteriser here): a frame of a full-screen picture and a few hundred sprites,
// drawn and waited for, with no effect and with each built-in at its defaults. The effect's cost
// is its frame's time less the plain frame's.
#include "chart/EffectShaders.hpp"
#include "engine/draw/DrawList.hpp"
#include "engine/draw/ScreenEffects.hpp"
#include "engine/gl/EglContext.hpp"
#include "engine/gl/GlDevice.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class EffectFrame {
public:
    EffectFrame() : device_(EglContext::Shared(), GlDevice::Output::Pictures) {
        std::vector<uint8_t> picture(512u * 288u * 4u);
        for (size_t i = 0; i < picture.size(); ++i) {
            // Alpha is 255, so the picture is opaque; the colour bytes are computed from their
            // index and repeat from run to run.
            picture[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>((i * 2654435761u) >> 26);
        }
        texture_ = device_.CreateTexture(512, 288, picture.data(), 512 * 4);
        const Vector2 screen[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
        const Vector2 whole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        list_.AddQuad(texture_, screen, whole, {255, 255, 255, 255});
        // The steps wrap round the screen to scatter the sprites: number 20 lands at x = 1940 %
        // 1920 = 20, y = 1060. Those near the right or bottom edge hang over it.
        for (int i = 0; i < 400; ++i) {
            const auto x = static_cast<float>((i * 97) % kWidth);
            const auto y = static_cast<float>((i * 53) % kHeight);
            const Vector2 note[4] = {{x, y}, {x + 230, y}, {x + 230, y + 24}, {x, y + 24}};
            list_.AddQuad(texture_, note, whole, {200, 220, 255, 230});
        }
        // Both cuts follow the last quad, so every quad falls before chartEnd and nothing lies
        // between it and hudEnd.
        frame_.chartEnd = list_.Cut();
        frame_.hudEnd = list_.Cut();
        // frame_ points at this object's own list_, so the object must stay in place while it
        // draws.
        frame_.list = &list_;
        frame_.width = kWidth;
        frame_.height = kHeight;
    }
    // The texture is released here while device_ still exists, as members are destroyed after this
    // body.
    ~EffectFrame() { device_.DestroyTexture(texture_); }

    // Finish is part of the call so that the timing includes the drawing itself, not just its
    // submission. The span is kept in frame_ but replaced on the next call, so the effects need to
    // live only through this one.
    void Draw(std::span<const ScreenEffect> effects) {
        frame_.effects = effects;
        // Effect time moves by a fixed 1/60 s a draw, whatever the real speed, and runs on from
        // one benchmark to the next.
        frame_.effectTime += 1.0 / 60;
        device_.Draw(frame_);
        device_.Finish();
    }

private:
    GlDevice device_;
    TextureId texture_{0};
    DrawList list_;
    FrameDrawing frame_;
};

// Built on the first call and shared, so the plain and effect benchmarks draw the same list on the
// same device and their times can be subtracted.
EffectFrame& Frame() {
    static EffectFrame frame;
    return frame;
}

void BM_PlainFrame(benchmark::State& state) {
    EffectFrame& frame = Frame();
    // One draw before the loop keeps first-use work out of the timings.
    frame.Draw({});
    for (auto _ : state) {
        frame.Draw({});
    }
}
BENCHMARK(BM_PlainFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithBuiltinEffect(benchmark::State& state) {
    const BuiltinShader builtin = BuiltinShaders()[static_cast<size_t>(state.range(0))];
    EffectProgram program;
    program.name = std::string(BuiltinShaderName(builtin));
    program.builtin = true;
    // Filled in step with program.parameters: entry i holds the default of parameter i, as four
    // floats whatever its type.
    std::vector<std::array<float, 4>> values;
    for (const ShaderParameter& parameter : BuiltinShaderParameters(builtin)) {
        program.parameters.push_back(
            {parameter.name, parameter.type == ParameterType::Int    ? EffectUniformType::Int
                             : parameter.type == ParameterType::Vec2 ? EffectUniformType::Vec2
                             : parameter.type == ParameterType::Vec4 ? EffectUniformType::Vec4
                                                                     : EffectUniformType::Float});
        values.push_back(parameter.defaultValue.v);
    }
    // Holds the address of program, which must therefore outlive the draws below.
    const ScreenEffect effect[] = {{&program, false, values}};
    EffectFrame& frame = Frame();
    frame.Draw(effect);
    for (auto _ : state) {
        frame.Draw(effect);
    }
    state.SetLabel(program.name);
}
// The argument indexes BuiltinShaders(), so the range ends at the count less one.
BENCHMARK(BM_FrameWithBuiltinEffect)
    ->DenseRange(0, kBuiltinShaderCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

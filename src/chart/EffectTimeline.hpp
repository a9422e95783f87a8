// The chart effects at one game time: which effects are active, in file order (the order their
// passes chain in), with the value of every parameter, and which background videos show, at
// what video time, opacity and dim. Evaluating fills storage the caller made once for the
// level's effects, so a frame never allocates:
//
//     EffectFrame frame(effects);              // once, when the level is set up
//     EvaluateEffects(effects, nowTime, frame); // every frame
//     for (const ActiveEffect& active : frame.effects()) { ... active.values[i] ... }
//
// The frame's spans and pointers stay valid until the next evaluation into it; the effects
// must outlive the frame.
#pragma once

#include "chart/ChartEffects.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace tovi {

struct ActiveEffect {
    // Index into ChartEffects::effects.
    size_t index{0};
    const ChartEffect* effect{nullptr};
    const EffectShader* shader{nullptr};
    // One per parameter of the shader, in its order.
    std::span<const EffectValue> values;
};

struct ActiveVideo {
    // Index into ChartEffects::videos.
    size_t index{0};
    const BackgroundVideo* video{nullptr};
    // Seconds into the video (0 or more).
    double videoTime{0};
    // Both 0 ... 1.
    float alpha{1};
    float dim{0};
};

class EffectFrame {
public:
    // Room for every effect and video of `effects` at once.
    explicit EffectFrame(const ChartEffects& effects);
    EffectFrame(const EffectFrame&) = delete;
    EffectFrame& operator=(const EffectFrame&) = delete;
    EffectFrame(EffectFrame&&) = default;
    EffectFrame& operator=(EffectFrame&&) = default;

    std::span<const ActiveEffect> effects() const { return active_; }
    std::span<const ActiveVideo> videos() const { return videos_; }

private:
    friend void EvaluateEffects(const ChartEffects& effects, double now, EffectFrame& frame);

    std::vector<ActiveEffect> active_;
    std::vector<EffectValue> values_;
    std::vector<ActiveVideo> videos_;
};

// Fills `frame` (made for these effects) with what is active at game time `now`: an effect on
// [start, end), a video from its start on.
void EvaluateEffects(const ChartEffects& effects, double now, EffectFrame& frame);

// The value at game time `now`, with its type's components (an Int rounded to the nearest whole).
EffectValue ValueAt(const AnimatedValue& value, ParameterType type, double now);

} // namespace tovi

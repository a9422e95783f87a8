/*
 * Works out which effects and videos show at a given time and what values their parameters have
 * then. EvaluateEffects empties the frame and refills it, asking ValueAt for each value, which
 * picks the deciding keyframe and has Eased blend its two ends. The frame's storage is reserved at
 * construction, and the spans it hands out point into that storage.
 */
#include "chart/EffectTimeline.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// `now` is at or past the keyframe's start.
EffectValue Eased(const EffectKeyframe& key, double now, int count) {
    // Tested first, so a keyframe of no length gives its end value and never reaches the division
    // below.
    if (now >= key.endTime) {
        return key.end;
    }
    if (now <= key.startTime) {
        return key.start;
    }
    const float t = static_cast<float>((now - key.startTime) / (key.endTime - key.startTime));
    const float f = key.ease.Fraction(t);
    EffectValue value;
    for (int i = 0; i < count; ++i) {
        const size_t c = static_cast<size_t>(i);
        // With start 2, end 10 and times 4 to 8, now = 5 gives t = 0.25; an ease that returns 0.25
        // for it yields 8 * 0.25 + 2 = 4.
        value.v[c] = (key.end.v[c] - key.start.v[c]) * f + key.start.v[c];
    }
    return value;
}

} // namespace

EffectFrame::EffectFrame(const ChartEffects& effects) {
    active_.reserve(effects.effects.size());
    size_t values = 0;
    for (const ChartEffect& effect : effects.effects) {
        values += effect.values.size();
    }
    // Must cover the parameters of all effects together: the spans in active_ point into values_,
    // and a push_back that reallocated would leave them dangling.
    values_.reserve(values);
    videos_.reserve(effects.videos.size());
}

// Keyframes must be sorted by start time for the binary search. Among equal starts the last one
// decides, and after a keyframe ends its end value holds until the next one starts.
EffectValue ValueAt(const AnimatedValue& value, ParameterType type, double now) {
    const std::vector<EffectKeyframe>& keys = value.keyframes;
    EffectValue result = value.constant;
    if (!keys.empty()) {
        // The last keyframe started by now decides; before the first, its start holds.
        const auto after =
            std::upper_bound(keys.begin(), keys.end(), now,
                             [](double t, const EffectKeyframe& key) { return t < key.startTime; });
        result = after == keys.begin() ? keys.front().start : Eased(*(after - 1), now, ComponentCount(type));
    }
    if (type == ParameterType::Int) {
        result.v[0] = std::round(result.v[0]);
    }
    return result;
}

void EvaluateEffects(const ChartEffects& effects, double now, EffectFrame& frame) {
    // clear keeps the capacity, so refilling needs no new memory.
    frame.active_.clear();
    frame.values_.clear();
    frame.videos_.clear();
    for (size_t i = 0; i < effects.effects.size(); ++i) {
        const ChartEffect& effect = effects.effects[i];
        // The end is excluded, so an effect ending at 4 and another starting at 4 never show
        // together.
        if (!(effect.start <= now && now < effect.end)) {
            continue;
        }
        const EffectShader& shader = effects.shaders[effect.shader];
        const size_t first = frame.values_.size();
        for (size_t p = 0; p < effect.values.size(); ++p) {
            // Values and shader parameters are paired by position, so an effect needs one value
            // for each of its shader's parameters, in the same order.
            frame.values_.push_back(ValueAt(effect.values[p], shader.parameters[p].type, now));
        }
        frame.active_.push_back(
            {i, &effect, &shader,
             std::span<const EffectValue>(frame.values_.data() + first, effect.values.size())});
    }
    for (size_t i = 0; i < effects.videos.size(); ++i) {
        const BackgroundVideo& video = effects.videos[i];
        if (now < video.start) {
            continue;
        }
        // Written values can lie outside 0 ... 1, so both are limited here.
        const float alpha = std::clamp(ValueAt(video.alpha, ParameterType::Float, now).v[0], 0.0f, 1.0f);
        const float dim = std::clamp(ValueAt(video.dim, ParameterType::Float, now).v[0], 0.0f, 1.0f);
        frame.videos_.push_back({i, &video, now - video.start, alpha, dim});
    }
}

} // namespace tovi

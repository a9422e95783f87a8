// Any bytes given as a level's extra.json end in effects, never in an exception: each effect
// has one value per parameter of its shader and a span that ends after it starts, keyframes are
// in order, and the timeline evaluates them at any time without touching memory it should not.
#include "chart/EffectTimeline.hpp"
#include "chart/ExtraJsonReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No such folder: every custom shader and video is refused, as one outside the folder is.
    static const std::vector<tovi::BpmGroup> chartTempo = {{120, 0, 0}};
    const tovi::ChartEffects effects =
        tovi::ReadExtraJson(std::string_view(reinterpret_cast<const char*>(data), size),
                            "/fuzz-level-that-is-not-there", chartTempo);
    for (const tovi::ChartEffect& effect : effects.effects) {
        if (effect.shader >= effects.shaders.size() ||
            effect.values.size() != effects.shaders[effect.shader].parameters.size() ||
            !(effect.start < effect.end)) {
            std::abort();
        }
        for (const tovi::AnimatedValue& value : effect.values) {
            for (size_t k = 1; k < value.keyframes.size(); ++k) {
                if (value.keyframes[k].startTime < value.keyframes[k - 1].startTime) {
                    std::abort();
                }
            }
        }
    }
    tovi::EffectFrame frame(effects);
    for (const double at : {-1.0, 0.0, 0.5, 3.0, 60.0, 1e9}) {
        tovi::EvaluateEffects(effects, at, frame);
        if (frame.effects().size() > effects.effects.size() ||
            frame.videos().size() > effects.videos.size()) {
            std::abort();
        }
    }
    return 0;
}

// The chart effects' per-frame cost: evaluating a file of many effects, each with keyframed
// parameters, at every frame of a play, with the allocations a frame makes (none are wanted).
#include "AllocationCounter.hpp"
#include "chart/EffectTimeline.hpp"
#include "chart/ExtraJsonReader.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace tovi {
namespace {

// `effects` glitch effects of 8 beats each, one starting every 2 beats (about four active at a
// time), each of the five parameters with `keyframes` keyframes across the effect.
ChartEffects ManyEffects(int effects, int keyframes) {
    std::string text = R"({"bpm": [{"time": [0, 0, 1], "bpm": 120}], "effects": [)";
    const char* names[] = {"power", "rate", "speed", "blockCount", "colorRate"};
    for (int e = 0; e < effects; ++e) {
        const int start = e * 2;
        text += std::string(e == 0 ? "" : ",") + R"({"start": [)" + std::to_string(start) +
                R"(, 0, 1], "end": [)" + std::to_string(start + 8) +
                R"(, 0, 1], "shader": "glitch", "vars": {)";
        for (int p = 0; p < 5; ++p) {
            text += std::string(p == 0 ? "" : ",") + "\"" + names[p] + "\": [";
            for (int k = 0; k < keyframes; ++k) {
                const std::string from = std::to_string(start) + ", " + std::to_string(k) + ", " +
                                         std::to_string(keyframes / 8 + 1);
                const std::string to = std::to_string(start) + ", " + std::to_string(k + 1) + ", " +
                                       std::to_string(keyframes / 8 + 1);
                text += std::string(k == 0 ? "" : ",") + R"({"startTime": [)" + from + R"(], "endTime": [)" +
                        to + R"(], "easingType": )" + std::to_string(k % 28 + 1) +
                        R"(, "start": 0, "end": 1})";
            }
            text += "]";
        }
        text += "}}";
    }
    text += "]}";
    return ReadExtraJson(text, ".", {});
}

void BM_EffectsAtEveryFrame(benchmark::State& state) {
    const ChartEffects effects =
        ManyEffects(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    EffectFrame frame(effects);
    const double last = effects.effects.back().end;
    double now = 0;
    size_t active = 0;
    long frames = 0;
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        EvaluateEffects(effects, now, frame);
        active += frame.effects().size();
        benchmark::DoNotOptimize(frame.effects().data());
        now += 1.0 / 120;
        if (now > last) {
            now = 0;
        }
        ++frames;
    }
    const long allocations = bench::AllocationCount() - before;
    state.counters["effects"] = static_cast<double>(effects.effects.size());
    state.counters["active"] = static_cast<double>(active) / static_cast<double>(frames);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EffectsAtEveryFrame)
    ->Args({10, 4})
    ->Args({1000, 4})
    ->Args({1000, 64})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi

BENCHMARK_MAIN();

// The frame in which 40 notes are hit at once, in the play scene with the game's own hit effects:
// the whole frame (play update, the bursts set off and animated, the draw lists built at
// 1920 x 1080, no rasterising) against the same frame without hits, with the heap allocations of
// the timed part. Between measured frames the last bursts run out untimed, so every measured
// frame starts from a quiet screen.
#include "AllocationCounter.hpp"
#include "BenchPlay.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"
#include "play/RunSettings.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace tovi::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kHits = 40;
// 0.5 s at 120 frames a second, and one more: the bursts of the last measured frame are gone.
constexpr int kQuietFrames = 61;

Chart OneLine() {
    Chart chart;
    chart.chartVersion = "one line";
    JudgeLineSet line;
    line.bpm = {{120, 0, 0}};
    line.speedEvents = {{0, 9999, 1}};
    line.moveYEvents = {{{0, 1, -2, -2}}};
    line.alphaEvents = {{{0, 1, 1, 1}}};
    chart.judgeLineList.push_back(std::move(line));
    return chart;
}

// 30 Perfect, 8 Good and 2 Bad, spread over the screen.
void HitForty(HitEffectManager& effects) {
    for (int i = 0; i < kHits; ++i) {
        const HitACC grade = i < 30 ? HitACC::Perfect : i < 38 ? HitACC::Good : HitACC::Bad;
        const Vector3 place{-8 + 16.0f * static_cast<float>(i % 10) / 9,
                            -4 + 2.0f * static_cast<float>(i / 10), 0};
        effects.ShowEffect(grade, place, nullptr, 0, static_cast<NoteType>(i % 4));
    }
}

void RunPlayFrames(benchmark::State& state, bool hits) {
    const auto data = std::filesystem::temp_directory_path() / "tovi-hit-effect-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    RunSettings::choices.autoPlay = true;
    {
        BenchPlay play(120, kWidth, kHeight, std::make_shared<const Chart>(OneLine()), 60, "hits");
        HeadlessApp& app = play.app();
        play.StartAndRunUntil(1);
        HitEffectManager& effects = *HitEffectManager::instance();
        ScreenshotRenderer target(kWidth, kHeight);
        SceneRenderer& scene = target.scene();
        // Every kind of burst seen once and the pictures uploaded, as in a window after the
        // first hits.
        HitForty(effects);
        app.engine().RunFrame();
        target.Render(app.engine());
        long allocations = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < kQuietFrames; ++i) {
                app.engine().RunFrame();
            }
            const long before = AllocationCount();
            state.ResumeTiming();
            if (hits) {
                HitForty(effects);
            }
            app.engine().RunFrame();
            scene.Build(app.engine(), kWidth, kHeight);
            state.PauseTiming();
            allocations += AllocationCount() - before;
            state.ResumeTiming();
        }
        state.counters["effects_shown"] = effects.shownEffects();
        state.counters["quads"] = scene.drawList().quadCount();
        state.counters["allocs/frame"] =
            benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    }
    RunSettings::choices = {};
    ResetAllSingletons();
}

void BM_PlayFrameWith40HitsAtOnce(benchmark::State& state) {
    RunPlayFrames(state, true);
}
void BM_PlayFrameWithoutHits(benchmark::State& state) {
    RunPlayFrames(state, false);
}
// 100 measured frames: about 51 s of play.
BENCHMARK(BM_PlayFrameWith40HitsAtOnce)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayFrameWithoutHits)->Iterations(100)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

// Drawing the dense benchmark chart (10,000 notes in 30 s on 200 lines, as make_heavy_level
// writes it) in autoplay at 1280 x 720 on the OpenGL ES renderer, from 10 s of play on, where the
// screen is busiest: the frame's batches built, drawn and waited for, so the real time a frame is
// what bounds the window's frame rate short of presenting (the rasteriser's threads included).
// Reports the screens' worth of pixels the frame's triangles cover (what a fill-bound software
// rasteriser pays for) and the quads.
#include "BenchPlay.hpp"
#include "DrawCoverage.hpp"
#include "HeavyChart.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/RunSettings.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace tovi::bench {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_DrawDenseChartFrame(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "tovi-dense-draw-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    RunSettings::choices.autoPlay = true;
    {
        BenchPlay play(120, kWidth, kHeight,
                       std::make_shared<const Chart>(GenerateHeavyChart(PlayBenchShape(10000, 30))), 32,
                       "dense");
        HeadlessApp& app = play.app();
        play.StartAndRunUntil(10);
        ScreenshotRenderer target(kWidth, kHeight);
        SceneRenderer& scene = target.scene();
        target.Render(app.engine());
        target.Finish();
        double covered = 0;
        long quads = 0;
        for (auto _ : state) {
            state.PauseTiming();
            app.engine().RunFrame();
            state.ResumeTiming();
            scene.Build(app.engine(), kWidth, kHeight);
            scene.Submit();
            target.Finish();
            state.PauseTiming();
            covered += ScreensCovered(scene.drawList(), kWidth, kHeight);
            quads += scene.drawList().quadCount();
            state.ResumeTiming();
        }
        const auto frames = static_cast<double>(state.iterations());
        state.counters["screens"] = covered / frames;
        state.counters["quads"] = static_cast<double>(quads) / frames;
        state.counters["game_time"] = static_cast<double>(LevelController::nowTime);
    }
    RunSettings::choices = {};
    ResetAllSingletons();
}
// 480 frames: 10 s to 14 s of play.
BENCHMARK(BM_DrawDenseChartFrame)->Iterations(480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

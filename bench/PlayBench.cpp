// Autoplay of heavy charts at 120 frames per second: 10,000, 50,000 and 100,000 notes with the
// same notes per second, so the same notes on screen. Reports the mean and 99th-percentile time
// of a whole headless frame (play scene, engine, virtual audio) and the heap allocations per
// frame once play runs, over 20 s of play from 10 s in. Fake notes run every frame from the start
// of play, so they are measured apart: a second series adds one fake note in fifty.
#include "AllocationCounter.hpp"
#include "HeavyChart.hpp"
#include "app/AppAssets.hpp"
#include "app/Scenes.hpp"
#include "engine/SceneManager.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/Singleton.hpp"
#include "gameplay/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <vector>

namespace tovi::bench {
namespace {

constexpr double kNotesPerSecond = 50;

void BM_AutoplayFrame(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const bool fakes = state.range(1) != 0;
    HeavyChartShape shape;
    shape.notes = notes;
    shape.seconds = notes / kNotesPerSecond;
    shape.lines = 60;
    shape.layers = 4;
    shape.eventsPerLayer = static_cast<int>(shape.seconds / 5);
    shape.speedSteps = static_cast<int>(shape.seconds);
    shape.customLines = 6;
    shape.fakeEvery = fakes ? 50 : 0;
    auto chart = std::make_shared<const Chart>(GenerateHeavyChart(shape));

    const auto data = std::filesystem::temp_directory_path() / "tovi-play-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    Prefs::OverrideInt("AutoPlay", 1);

    for (auto _ : state) {
        HeadlessApp app(120);
        VirtualAudioDevice device(256);
        app.backend().AddClockListener([&device](double now) {
            AudioClipRequest::WaitForAll();
            device.AdvanceTo(now);
        });
        AppAssets::Load();
        RegisterScenes();
        auto info = std::make_shared<LevelInfo>();
        info->Chart = chart;
        // A minute of silence: the play is measured well before its end.
        info->music = AudioClip::Create("silence", std::vector<float>(48000 * 60 * 2, 0.0f), 2, 48000);
        info->musicName = "heavy";
        LevelInfo::currentInfo = info;

        const auto setupStart = std::chrono::steady_clock::now();
        // The statics of the previous play still read until the new scene starts.
        PauseGame::IsStart = false;
        LevelController::nowTime = 0;
        SceneManager::LoadSceneAsync("GamePlay");
        while (!(PauseGame::IsStart && LevelController::nowTime >= 10)) {
            app.engine().RunFrame();
        }
        const double setup =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count();

        std::vector<double> frames;
        frames.reserve(2400);
        const long allocationsBefore = AllocationCount();
        for (int i = 0; i < 2400; ++i) {
            const auto start = std::chrono::steady_clock::now();
            app.engine().RunFrame();
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        const long allocations = AllocationCount() - allocationsBefore;
        state.SetIterationTime(setup);

        double sum = 0;
        for (const double f : frames) {
            sum += f;
        }
        std::sort(frames.begin(), frames.end());
        state.counters["mean_us"] = sum / static_cast<double>(frames.size());
        state.counters["p99_us"] = frames[frames.size() * 99 / 100];
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(frames.size());
        state.counters["setup_s"] = setup;
        if (const LevelController* controller = LevelController::instance()) {
            state.counters["lines"] = static_cast<double>(controller->judgelines.size());
        }
        LevelInfo::currentInfo.reset();
    }
    Prefs::ClearOverrides();
    ResetAllSingletons();
}
BENCHMARK(BM_AutoplayFrame)
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

// Autoplay of heavy charts at 120 frames per second, from the first frame of play to the end of
// the music: 10,000 notes in 30 s and 100,000 notes in 300 s, both at 333 notes a second on 200
// lines with four layers of events of every kind, 5 % fake notes, and notes slow enough that
// thousands are within the show height at once. Reports the mean and 99th-percentile time of a
// whole headless frame (play scene, engine, virtual audio), without and with the listing of the
// notes to draw that a window's frame makes, the notes drawn in a frame, the heap
// allocations per frame once play runs, and how much faster than real time the whole play ran.
#include "AllocationCounter.hpp"
#include "BenchPlay.hpp"
#include "BenchSkin.hpp"
#include "HeavyChart.hpp"
#include "engine/Screen.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"
#include "play/RunSettings.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kFps = 120;

void BM_AutoplayWholePlay(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const auto seconds = static_cast<double>(state.range(1));
    // 1: every frame lists the notes to draw, as a window's frame does before it draws them;
    // 0: nobody draws, as in a headless play.
    const bool listed = state.range(2) != 0;
    // 0: the program's own look; 1: the same look worn as a resource pack; 2: with tiled holds.
    const auto skin = static_cast<BenchSkin>(state.range(3));
    auto chart = std::make_shared<const Chart>(GenerateHeavyChart(PlayBenchShape(notes, seconds)));

    const auto data = std::filesystem::temp_directory_path() / "tovi-play-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    RunSettings::choices.autoPlay = true;
    WearBenchSkin(data, skin);

    for (auto _ : state) {
        BenchPlay level(kFps, Screen::kDefaultWidth, Screen::kDefaultHeight, chart, seconds + 1, "heavy");
        HeadlessApp& app = level.app();

        const auto setupStart = std::chrono::steady_clock::now();
        level.Load();
        while (!PauseGame::IsStart) {
            app.engine().RunFrame();
        }
        const double setup =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count();

        std::vector<double> frames;
        frames.reserve(static_cast<size_t>((seconds + 2) * kFps));
        const long allocationsBefore = AllocationCount();
        const auto playStart = std::chrono::steady_clock::now();
        const std::clock_t playCpuStart = std::clock();
        double drawn = 0;
        while (PauseGame::IsStart) {
            const auto start = std::chrono::steady_clock::now();
            app.engine().RunFrame();
            if (listed) {
                if (LevelController* controller = LevelController::instance()) {
                    drawn += static_cast<double>(controller->field().shownNotes().size());
                }
            }
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        const double play =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - playStart).count();
        // Processor time: what a loaded machine takes away shows in the wall time, less here.
        const double playCpu = static_cast<double>(std::clock() - playCpuStart) / CLOCKS_PER_SEC;
        const long allocations = AllocationCount() - allocationsBefore;
        state.SetIterationTime(setup + play);

        double sum = 0;
        for (const double f : frames) {
            sum += f;
        }
        std::sort(frames.begin(), frames.end());
        state.counters["frames"] = static_cast<double>(frames.size());
        if (listed) {
            // Notes drawn in a frame, on average: what a drawn frame's work grows with.
            state.counters["drawn"] = drawn / static_cast<double>(frames.size());
        }
        state.counters["mean_us"] = sum / static_cast<double>(frames.size());
        state.counters["p99_us"] = frames[frames.size() * 99 / 100];
        state.counters["max_us"] = frames.back();
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(frames.size());
        state.counters["setup_s"] = setup;
        state.counters["play_s"] = play;
        state.counters["x_realtime"] = seconds / play;
        state.counters["play_cpu_s"] = playCpu;
        state.counters["x_realtime_cpu"] = seconds / playCpu;
    }
    RunSettings::choices = {};
    ResetAllSingletons();
}
BENCHMARK(BM_AutoplayWholePlay)
    ->ArgNames({"notes", "seconds", "listed", "skin"})
    ->Args({10000, 30, 0, 0})
    ->Args({10000, 30, 0, 1})
    ->Args({100000, 300, 0, 0})
    ->Args({10000, 30, 1, 0})
    ->Args({10000, 30, 1, 1})
    ->Args({10000, 30, 1, 2})
    ->Args({100000, 300, 1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

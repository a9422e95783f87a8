// A touched play of the built-in level at 120 frames per second, three fingers tapping in turn
// every 50 ms across the screen from the first note to the last: what recording the replay and
// keeping every hit's offset cost a frame. Reports the mean and 99th-percentile time of a whole
// headless frame once play runs, the heap allocations per frame, the touch entries recorded, the
// timed hits kept and the size of the replay written at the end.
#include "AllocationCounter.hpp"
#include "app/PlaySession.hpp"
#include "app/ReplayStore.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tovi::bench {
namespace {

std::string TappingScript(double until) {
    std::string text = "{\"touches\":[";
    bool first = true;
    int n = 0;
    for (double t = 0.5; t < until; t += 0.05, ++n) {
        const int slot = n % 3;
        const float x = static_cast<float>(slot - 1) * 3.0f;
        for (const auto& [time, phase] : {std::pair{t, "began"}, std::pair{t + 0.02, "ended"}}) {
            char entry[160];
            std::snprintf(entry, sizeof entry,
                          "%s{\"time\":%.6f,\"slot\":%d,\"phase\":\"%s\",\"x\":%.2f,\"y\":0}",
                          first ? "" : ",", time, slot, phase, x);
            text += entry;
            first = false;
        }
    }
    return text + "]}";
}

void BM_TouchedPlayWithReplay(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "tovi-replay-bench";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::ofstream(data / "touches.json") << TappingScript(200);
    for (auto _ : state) {
        PlayOptions options;
        options.builtin = true;
        options.headless = true;
        options.dataDir = data.string();
        options.touches = (data / "touches.json").string();
        PlaySession session(options);
        while (!PauseGame::IsStart && !session.failed()) {
            session.RunFrame();
        }
        std::vector<double> frames;
        frames.reserve(120 * 300);
        const long before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        size_t entries = 0;
        size_t hits = 0;
        while (PauseGame::IsStart) {
            const auto frameStart = std::chrono::steady_clock::now();
            session.RunFrame();
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - frameStart)
                    .count());
            if (const LevelController* controller = LevelController::instance()) {
                entries = controller->replay().touches().size();
                hits = controller->field().state().hitOffsets.values().size();
            }
        }
        const long allocations = AllocationCount() - before;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        session.RunToEnd();

        double sum = 0;
        for (const double f : frames) {
            sum += f;
        }
        std::sort(frames.begin(), frames.end());
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["mean_us"] = sum / static_cast<double>(frames.size());
        state.counters["p99_us"] = frames[frames.size() * 99 / 100];
        state.counters["allocs_per_frame"] =
            static_cast<double>(allocations) / static_cast<double>(frames.size());
        state.counters["entries"] = static_cast<double>(entries);
        state.counters["hits"] = static_cast<double>(hits);
        const std::filesystem::path replays = data / "Replays";
        double replayBytes = 0;
        if (std::filesystem::is_directory(replays)) {
            for (const auto& entry : std::filesystem::directory_iterator(replays)) {
                if (entry.is_regular_file()) {
                    replayBytes += static_cast<double>(entry.file_size());
                }
            }
        }
        state.counters["replay_kB"] = replayBytes / 1024;
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_TouchedPlayWithReplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

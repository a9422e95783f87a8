// The live preview's reading of a save: a 2 MB chart (the heavy chart generator's: 8,000 notes
// on 60 lines, events on every layer) saved as editors save it (a new file renamed over the old),
// from the save to the first frame that shows the new chart at the same game time, paused there;
// the same for a 17 MB chart (150 lines, four times the events) to see how it grows; and the
// reading of the level folder alone, off the play, for comparison. The target is 300 ms from the
// save for the 2 MB chart.
#include "HeavyLevel.hpp"
#include "app/PlayCommand.hpp"
#include "app/PlaySession.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/SceneObject.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReread.hpp"
#include "play/PreviewControl.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <thread>

namespace tovi::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kAt = 60;

enum class Size { TwoMB = 2, SeventeenMB = 17 };

HeavyChartShape PreviewShape(Size size) {
    HeavyChartShape shape = PlayBenchShape(size == Size::TwoMB ? 8000 : 9000, 150);
    shape.lines = size == Size::TwoMB ? 60 : 150;
    if (size == Size::TwoMB) {
        shape.eventsPerLayer = 10;
        shape.speedSteps = 40;
    }
    return shape;
}

fs::path LevelFolder(Size size) {
    const fs::path path =
        fs::temp_directory_path() / ("tovi-preview-reload-bench-" + std::to_string(static_cast<int>(size)));
    if (!fs::exists(path / "music.wav")) {
        WriteHeavyLevel(path, PreviewShape(size), 150, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "wav");
    }
    return path;
}

// The chart's text, and the same with its notes a little later: each save changes the chart.
std::array<std::string, 2> ChartTexts(Size size) {
    Chart chart = GenerateHeavyChart(PreviewShape(size));
    std::array<std::string, 2> texts;
    texts[0] = ChartWriter::WriteChart(chart);
    for (JudgeLineSet& line : chart.judgeLineList) {
        for (NoteData& note : line.notesAbove) {
            note.time += 0.01;
        }
    }
    texts[1] = ChartWriter::WriteChart(chart);
    return texts;
}

void SaveRenamed(const fs::path& file, const std::string& text) {
    const fs::path temporary = file.string() + ".save";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

void BM_PreviewReadsASaveAndStandsAtItsTime(benchmark::State& state) {
    const auto size = static_cast<Size>(state.range(0));
    const fs::path folder = LevelFolder(size);
    const std::array<std::string, 2> texts = ChartTexts(size);
    SaveRenamed(folder / "chart.json", texts[0]);
    const fs::path data = fs::temp_directory_path() / "tovi-preview-reload-bench-data";
    fs::remove_all(data);
    PlayOptions options;
    options.headless = true;
    options.dataDir = data.string();
    options.levelFolder = folder.string();
    options.preview = true;
    options.startAt = kAt;
    options.startPaused = true;
    PlaySession session(options);
    const bool shown = session.app().RunUntil(
        [] {
            const LevelController* c = LevelController::instance();
            return c != nullptr && c->play().phase() != PlayPhase::Waiting;
        },
        120 * 120);
    SceneObject* object = SceneObject::Find("Preview");
    if (!shown || object == nullptr) {
        state.SkipWithError("the preview never showed the level");
        return;
    }
    PreviewControl& preview = *object->GetComponent<PreviewControl>();
    LevelController& controller = *LevelController::instance();
    size_t next = 1;
    double worst = 0;
    for (auto _ : state) {
        const int before = preview.readings();
        const std::shared_ptr<const Chart> shownChart = controller.play().chartShared();
        SaveRenamed(folder / "chart.json", texts[next]);
        const auto saved = std::chrono::steady_clock::now();
        while (preview.readings() == before) {
            session.RunFrame();
        }
        // The frame after the reading was taken shows it.
        session.RunFrame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        if (preview.problem() || controller.play().chartShared() == shownChart ||
            controller.play().state().nowTime != kAt || controller.play().phase() != PlayPhase::Paused) {
            state.SkipWithError("the save was not played on from the same time");
            return;
        }
        next = 1 - next;
    }
    state.counters["chart_MB"] = static_cast<double>(texts[0].size()) / 1e6;
    state.counters["worst_ms"] = worst * 1000;
    state.counters["notes"] = static_cast<double>(controller.play().chart().numOfNotes);
}
BENCHMARK(BM_PreviewReadsASaveAndStandsAtItsTime)
    ->ArgName("MB")
    ->Arg(2)
    ->Arg(17)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReadTheLevelAgainAlone(benchmark::State& state) {
    LevelInfo like;
    like.ResourcesPath = LevelFolder(static_cast<Size>(state.range(0))).string();
    for (auto _ : state) {
        LevelReread read = ReadLevelAgain(like);
        benchmark::DoNotOptimize(read.level);
    }
}
BENCHMARK(BM_ReadTheLevelAgainAlone)
    ->ArgName("MB")
    ->Arg(2)
    ->Arg(17)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

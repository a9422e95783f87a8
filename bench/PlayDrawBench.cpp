// Drawing the play scene with 10,000 notes on screen at once: twenty still lines in the lower
// half of the screen, 500 slow notes above each, all within four units of their line for the
// whole measurement. Reports the time of building the frame's batches at 1920 x 1080 (walking
// what is drawn, sorting, batches; no drawing), the quads drawn and the heap allocations per
// frame. A second measure gives every line an animated GIF picture that changes frame as it plays
// and slants the notes by their distance: the whole frame (play step, lines showing their frames,
// batches) and its allocations. A third builds the frame at 1280 x 720 and hands it to the OpenGL
// ES renderer, waiting for it to be drawn: its CPU time is the playing thread's (building, the GL
// calls and the rasteriser's setup on that thread), its real time includes the rasteriser's
// threads. A fourth hands the built frame to a render thread, as the window does, which draws it
// while the next is played and built: its CPU time is the playing thread's alone.
#include "AllocationCounter.hpp"
#include "BenchPlay.hpp"
#include "BenchSkin.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/gl/GlDevice.hpp"
#include "engine/gl/RenderThread.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"
#include "play/RunSettings.hpp"

#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace tovi::bench {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 20;
constexpr int kNotesPerLine = 500;

Chart CrowdedChart(bool gifAndSkew = false) {
    Chart chart;
    chart.chartVersion = "crowded";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-8, 8);
    for (int l = 0; l < kLines; ++l) {
        JudgeLineSet line;
        line.bpm = {{120, 0, 0}};
        line.speedEvents = {{0, 9999, 1}};
        const float y = -4.5f + 0.2f * static_cast<float>(l);
        line.moveYEvents = {{{0, 1, y, y}}};
        line.alphaEvents = {{{0, 1, 1, 1}}};
        if (gifAndSkew) {
            line.useCustom = true;
            line.customSet.emplace();
            line.customSet->customLineImage = TOVI_GIF_FIXTURE;
            line.customSet->scaleXEvents = {{0, 1, 10, 10}};
            line.customSet->scaleYEvents = {{0, 1, 2, 2}};
            // Through the frames and back every second, looping by itself between.
            auto& gifEvents = line.customSet->gifEvents.emplace();
            for (int second = 0; second < 30; second += 2) {
                gifEvents.push_back({static_cast<float>(second), static_cast<float>(second) + 1, 0, 1});
            }
            line.isGif = true;
            line.skewControl = std::vector<ControlPoint>{{0, 0}, {4, 1}};
        }
        for (int n = 0; n < kNotesPerLine; ++n) {
            NoteData note;
            note.type = static_cast<NoteType>(n % 4 == 2 ? 0 : n % 4);
            // From 5 s to 25 s; at speed 0.3 the last is 3.6 units above its line at 1 s.
            note.time = 5 + 20.0 * n / kNotesPerLine;
            note.positionX = along(random);
            note.speed = 0.3f;
            note.size = 1;
            note.alpha = 1;
            note.visibleTime = 999999;
            line.notesAbove.push_back(note);
        }
        chart.judgeLineList.push_back(std::move(line));
    }
    chart.numOfNotes = kLines * kNotesPerLine;
    return chart;
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What is done with a frame once it is built.
enum class Submit : uint8_t {
    None,
    // Drawn on this thread and waited for.
    Here,
    // Handed to a render thread, which draws it (and waits for it) while the next is built.
    Thread,
};

// Frames of autoplay over a crowded chart from 1 s on; `wholeFrame` times the play step with the
// building of the draw lists, otherwise only the building is timed.
void RunCrowdedFrames(benchmark::State& state, bool gif, bool wholeFrame, BenchSkin skin = BenchSkin::Own,
                      Submit submit = Submit::None) {
    const int width = submit != Submit::None ? 1280 : kWidth;
    const int height = submit != Submit::None ? 720 : kHeight;
    const auto data = std::filesystem::temp_directory_path() / "tovi-play-draw-bench";
    std::filesystem::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    RunSettings::choices.autoPlay = true;
    WearBenchSkin(data, skin);
    {
        BenchPlay play(120, width, height, std::make_shared<const Chart>(CrowdedChart(gif)), 30,
                       gif ? "crowded gif" : "crowded");
        HeadlessApp& app = play.app();
        play.StartAndRunUntil(1);
        ScreenshotRenderer target(width, height);
        SceneRenderer& scene = target.scene();
        // Pictures and glyphs uploaded once, as in a window.
        target.Render(app.engine());
        target.Finish();
        std::unique_ptr<RenderThread> thread;
        if (submit == Submit::Thread) {
            if (target.glDevice() == nullptr) {
                state.SkipWithError("no GL renderer here");
                return;
            }
            GlDevice& device = *target.glDevice();
            thread = std::make_unique<RenderThread>(device, [&device] { device.Finish(); });
        }
        long allocations = 0;
        double playingSeconds = 0;
        double buildSeconds = 0;
        for (auto _ : state) {
            if (!wholeFrame) {
                state.PauseTiming();
                app.engine().RunFrame();
                state.ResumeTiming();
            }
            const long before = AllocationCount();
            if (wholeFrame) {
                app.engine().RunFrame();
            }
            const double start = ThreadSeconds();
            scene.Build(app.engine(), width, height);
            buildSeconds += ThreadSeconds() - start;
            if (submit == Submit::Here) {
                scene.Submit();
                target.Finish();
            } else if (submit == Submit::Thread) {
                thread->Draw(scene.FinishFrame(), scene.frame());
                thread->Present();
            }
            playingSeconds += ThreadSeconds() - start;
            allocations += AllocationCount() - before;
        }
        if (thread) {
            thread->Wait();
            thread.reset();
        }
        // This thread's CPU a frame: building with what follows, and building alone.
        state.counters["playing_cpu_us"] =
            benchmark::Counter(playingSeconds * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["build_cpu_us"] =
            benchmark::Counter(buildSeconds * 1e6, benchmark::Counter::kAvgIterations);
        state.counters["quads"] = scene.drawList().quadCount();
        state.counters["batches"] = static_cast<double>(scene.drawList().batches().size());
        state.counters["game_time"] = static_cast<double>(LevelController::nowTime);
        state.counters["allocs/frame"] =
            benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    }
    RunSettings::choices = {};
    ResetAllSingletons();
}

// skin: 0 the program's own look, 1 the same look worn as a resource pack.
void BM_BuildPlayFrameWith10000NotesOnScreen(benchmark::State& state) {
    RunCrowdedFrames(state, false, false, static_cast<BenchSkin>(state.range(0)));
}
// 400 frames: from 1 s to about 4.3 s of play, before the first note reaches its line.
BENCHMARK(BM_BuildPlayFrameWith10000NotesOnScreen)
    ->ArgName("skin")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

void BM_BuildAndDrawPlayFrameWith10000NotesOnScreen(benchmark::State& state) {
    RunCrowdedFrames(state, false, false, BenchSkin::Own, Submit::Here);
}
BENCHMARK(BM_BuildAndDrawPlayFrameWith10000NotesOnScreen)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The window's way: built here, drawn on the render thread while the next frame is played.
void BM_BuildAndHandPlayFrameWith10000NotesOnScreen(benchmark::State& state) {
    RunCrowdedFrames(state, false, false, BenchSkin::Own, Submit::Thread);
}
BENCHMARK(BM_BuildAndHandPlayFrameWith10000NotesOnScreen)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The whole frame, with 20 GIF lines and every note slanted.
void BM_PlayFrameWithGifLinesAndSkewedNotes(benchmark::State& state) {
    RunCrowdedFrames(state, true, true);
}
BENCHMARK(BM_PlayFrameWithGifLinesAndSkewedNotes)->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

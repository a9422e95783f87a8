// The cost of evaluating the lines of a frame with parent chains against the same lines without
// parents: 200 lines with eased moves, turns and fades, in chains of depth 5 or on their own, and
// the same with every move eased by a Bézier curve over a slice; and notes under note controls.
// Reports allocations per frame.
#include "AllocationCounter.hpp"
#include "chart/Chart.hpp"
#include "gameplay/PlayField.hpp"

#include <benchmark/benchmark.h>
#include <memory>

namespace tovi {
namespace {

constexpr int kLines = 200;
constexpr int kDepth = 5;
constexpr int kSeconds = 4000;

Chart MakeChart(bool parents, bool shaped, bool controls) {
    Chart chart;
    chart.judgeLineList.resize(kLines);
    for (int l = 0; l < kLines; ++l) {
        JudgeLineSet& line = chart.judgeLineList[static_cast<size_t>(l)];
        line.bpm = {{120, 0, 0}};
        line.speedEvents = {{0, 9999, 1}};
        for (LayeredEvents* kind :
             {&line.moveXEvents, &line.moveYEvents, &line.rotateEvents, &line.alphaEvents}) {
            std::vector<ValueSet>& layer = kind->emplace_back();
            layer.reserve(kSeconds);
            for (int s = 0; s < kSeconds; ++s) {
                ValueSet& event = layer.emplace_back(
                    static_cast<float>(s), static_cast<float>(s + 1), static_cast<float>(l % 7) * 0.1f,
                    static_cast<float>(s % 5) * 0.2f, EaseUtility::Ease::InOutSine);
                if (shaped) {
                    event.shape = 0;
                }
            }
        }
        if (shaped) {
            line.easeShapes =
                std::vector<EaseShape>{{std::array<float, 4>{0.25f, 0.1f, 0.25f, 1.0f}, 0.1f, 0.9f}};
        }
        if (controls) {
            // A note every two seconds on each line, faded, moved and sized by its distance.
            for (int n = 0; n < kSeconds / 2; ++n) {
                NoteData& note = line.notesAbove.emplace_back();
                note.time = n * 2.0 + 0.01 * l;
                note.speed = 1;
                note.size = 1;
                note.alpha = 1;
                note.visibleTime = 999999;
                note.positionX = static_cast<float>(n % 9 - 4);
            }
            const std::vector<ControlPoint> points{{0, 1, EaseUtility::Ease::Linear},
                                                   {5, 0.5f, EaseUtility::Ease::OutQuad},
                                                   {10, 0, EaseUtility::Ease::Linear}};
            line.alphaControl = points;
            line.posControl = points;
            line.sizeControl = points;
        }
        if (parents && l % kDepth != 0) {
            line.father = l - 1;
            line.rotateWithFather = l % 2 == 0;
        }
    }
    return chart;
}

void EvaluateLines(benchmark::State& state) {
    const bool parents = state.range(0) != 0;
    const bool shaped = state.range(1) != 0;
    const bool controls = state.range(2) != 0;
    Chart chart = MakeChart(parents, shaped, controls);
    for (const JudgeLineSet& line : chart.judgeLineList) {
        chart.numOfNotes += static_cast<int32_t>(line.notesAbove.size());
    }
    auto field = std::make_unique<PlayField>();
    field->Build(chart, {}, FieldSettings{});
    field->state().phase = PlayPhase::Ended;
    FrameInput input;
    input.deltaTime = 1.0f / 120;
    input.view = {Vector2{-8.9f, -5}, Vector2{8.9f, -5}, Vector2{-8.9f, 5}, Vector2{8.9f, 5}};
    double now = 0;
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        now += 1.0 / 120;
        if (now > kSeconds - 1) {
            state.PauseTiming();
            field = std::make_unique<PlayField>();
            field->Build(chart, {}, FieldSettings{});
            field->state().phase = PlayPhase::Ended;
            now = 0;
            state.ResumeTiming();
        }
        field->state().nowTime = now;
        const long before = bench::AllocationCount();
        field->Step(input);
        // The notes to draw, as the scene asks for them each frame.
        benchmark::DoNotOptimize(field->shownNotes().size());
        allocations += bench::AllocationCount() - before;
        ++frames;
        benchmark::DoNotOptimize(field->lines()[kLines - 1].localPosition);
    }
    state.counters["allocations/frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

BENCHMARK(EvaluateLines)
    ->ArgNames({"parents", "shaped", "controls"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 1, 1});

} // namespace
} // namespace tovi

BENCHMARK_MAIN();

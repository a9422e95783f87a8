// The play core's frame with input events judged at their own times against one without: the
// 10,000-note heavy chart played by a player (no autoplay) at 120 frames a second, every frame
// taking either nothing or 40 events spread over the frame (ten fingers each going down, moving
// twice and coming up, each over a note's place) judged at their own game times. Reports the
// mean time of a frame of the core (PlayField::Step) and the heap allocations per frame; the cost
// of the events is the difference between the two.
#include "AllocationCounter.hpp"
#include "HeavyChart.hpp"
#include "gameplay/PlayField.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace tovi::bench {
namespace {

constexpr int kFps = 120;
constexpr double kSeconds = 30;
constexpr int kFingers = 10;

// Ten fingers' taps in the frame ending at game time `now`: down, two moves, up.
void FrameEvents(double now, std::vector<PlayInputEvent>& events) {
    events.clear();
    const double frame = 1.0 / kFps;
    for (int step = 0; step < 4; ++step) {
        for (int finger = 0; finger < kFingers; ++finger) {
            PlayInputEvent e;
            e.id = finger;
            e.time = now - frame + frame * (step * kFingers + finger + 1) / (4 * kFingers + 1);
            e.phase = step == 0 ? TouchPhase::Began : step == 3 ? TouchPhase::Ended : TouchPhase::Moved;
            const float x =
                static_cast<float>(finger - kFingers / 2) * 1.6f + static_cast<float>(step) * 0.3f;
            e.world = {x, -2, 0};
            e.pixel = {x, -2};
            events.push_back(e);
        }
    }
}

void BM_FrameOfTheCore(benchmark::State& state) {
    const bool withEvents = state.range(0) != 0;
    const Chart chart = GenerateHeavyChart(PlayBenchShape(10000, kSeconds));
    auto field = std::make_unique<PlayField>();
    std::vector<PlayInputEvent> events;
    events.reserve(4 * kFingers);
    int frame = 0;
    auto restart = [&] {
        field = std::make_unique<PlayField>();
        field->Build(chart, {}, FieldSettings{});
        field->progressControl().StartAudioAt(0);
        field->state().phase = PlayPhase::Running;
        frame = 0;
    };
    restart();
    FrameInput input;
    input.deltaTime = 1.0f / kFps;
    input.view = {Vector2{-8.9f, -5}, Vector2{8.9f, -5}, Vector2{-8.9f, 5}, Vector2{8.9f, 5}};
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        if (frame > static_cast<int>(kSeconds * kFps)) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        ++frame;
        input.dspTime = static_cast<double>(frame) / kFps;
        if (withEvents) {
            FrameEvents(input.dspTime, events);
        }
        input.scripted = events;
        const long before = AllocationCount();
        field->Step(input);
        allocations += AllocationCount() - before;
        ++frames;
        benchmark::DoNotOptimize(field->judgements().data());
    }
    state.counters["events"] = withEvents ? 4.0 * kFingers : 0.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameOfTheCore)->ArgName("events")->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi::bench

BENCHMARK_MAIN();

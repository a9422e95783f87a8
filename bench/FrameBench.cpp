// One frame of the engine with 10,000 active behaviours that move their objects: 100 turning
// parents ("lines") with 100 children ("notes") each, every note placing itself from the time and
// reading its world position, as the play scene does. Reports the mean time per frame and the
// heap allocations per frame once the scene is running (expected 0).
#include "AllocationCounter.hpp"
#include "engine/Component.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <benchmark/benchmark.h>
#include <cmath>

namespace tovi {
namespace {

float g_sink = 0;

class Line final : public Behaviour {
public:
    float speed{1};
    void Update() override {
        SceneObject& self = object();
        self.SetLocalRotation(static_cast<float>(Time::time()) * speed * 10);
        self.SetLocalPosition({std::sin(static_cast<float>(Time::time()) * speed), 0, 0});
    }
};

class Note final : public Behaviour {
public:
    float offset{0};
    void Update() override {
        SceneObject& self = object();
        const float y = offset - static_cast<float>(Time::time()) * 2;
        self.SetLocalPosition({offset * 0.1f, y, 0});
        g_sink += self.position().y;
    }
};

void BM_FrameOf10000Behaviours(benchmark::State& state) {
    HeadlessApp app;
    for (int l = 0; l < 100; ++l) {
        SceneObject& line = SceneObject::Create("JudgeLine");
        line.AddComponent<Line>().speed = 1 + static_cast<float>(l) * 0.01f;
        for (int n = 0; n < 100; ++n) {
            SceneObject::Create("Note", &line).AddComponent<Note>().offset = static_cast<float>(n);
        }
    }
    app.RunFrames(10); // Start runs and the engine's lists settle
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        app.engine().RunFrame();
    }
    const long allocations = bench::AllocationCount() - before;
    benchmark::DoNotOptimize(g_sink);
    state.counters["behaviours"] = 10100;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOf10000Behaviours)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi

BENCHMARK_MAIN();

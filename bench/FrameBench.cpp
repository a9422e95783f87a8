// One frame of the engine with 10,000 active behaviours that move their objects: 100 turning
// parents ("lines") with 100 children ("notes") each, every note placing itself from the time and
// reading its world position, as the play scene does. Reports the mean time per frame and the
// heap allocations per frame once the scene is running (expected 0).
#include "engine/Component.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

// Counting replacements of the global allocation functions; they pair malloc with free, which the
// compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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
    const long before = g_allocations.load();
    for (auto _ : state) {
        app.engine().RunFrame();
    }
    const long allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(g_sink);
    state.counters["behaviours"] = 10100;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOf10000Behaviours)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tovi

BENCHMARK_MAIN();

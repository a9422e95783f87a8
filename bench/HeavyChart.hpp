// Deterministic generator of heavy charts for benchmarks: many lines, dense notes and events,
// long speed ramps. The same parameters always give the same chart.
#pragma once

#include "chart/Chart.hpp"

#include <cstdint>

namespace tovi::bench {

struct HeavyChartShape {
    int lines{200};
    int notes{100000};
    double seconds{600};
    int layers{4};
    // Events per layer of each kind on each line.
    int eventsPerLayer{40};
    // Steps of each line's speed ramp.
    int speedSteps{200};
    // Lines that carry extended events.
    int customLines{20};
    // One note in this many is fake (0: none).
    int fakeEvery{50};
    // Every note's speed; slow notes stay within the show height for long, so many are on.
    float noteSpeed{12};
    uint32_t seed{1};
};

// The offset every generated chart has, seconds.
constexpr float kHeavyChartOffset = 0.1f;

Chart GenerateHeavyChart(const HeavyChartShape& shape);

// The play benchmarks' density: 333 notes a second on 200 lines, an event every two seconds on
// each of four layers of every kind, 5 % fake notes, and notes slow enough that tens of seconds
// of them are within the show height at once.
HeavyChartShape PlayBenchShape(int notes, double seconds);

} // namespace tovi::bench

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
    uint32_t seed{1};
};

Chart GenerateHeavyChart(const HeavyChartShape& shape);

} // namespace tovi::bench

// Deterministic generators of heavy chart texts in the RPE and PEC formats, for the reader
// benchmarks: hundreds of lines, four layers, long speed ramps, extended events, many tempo
// groups. The same parameters always give the same text.
#pragma once

#include <cstdint>
#include <string>

namespace tovi::bench {

struct HeavyRPEShape {
    int lines{300};
    int layers{4};
    // Events of each of the four kinds in each layer of each line.
    int eventsPerLayer{9};
    // Speed ramps on layer 0 of each line, each `rampBeats` long with different start and end.
    int ramps{12};
    float rampBeats{8};
    int notes{40000};
    int tempoGroups{32};
    // Lines with extended events (scale, colour, text).
    int customLines{60};
    uint32_t seed{1};
};

std::string GenerateHeavyRPE(const HeavyRPEShape& shape);

struct HeavyPECShape {
    // At most 100: the format's line numbers end at 99.
    int lines{100};
    int eventsPerLine{1000};
    int notes{65000};
    int tempoGroups{32};
    uint32_t seed{1};
};

std::string GenerateHeavyPEC(const HeavyPECShape& shape);

struct HeavyOrvaneShape {
    int lines{30};
    // Move, rotate and disappear events of each line, and speed events.
    int eventsPerLine{600};
    int notes{40000};
    uint32_t seed{1};
};

// Format version 3, as the charts of the format's last editor are written.
std::string GenerateHeavyOrvane(const HeavyOrvaneShape& shape);

} // namespace tovi::bench

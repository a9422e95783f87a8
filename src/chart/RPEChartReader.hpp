// Reader of the RPE chart JSON: one tempo list for the whole chart, beats written as fractions,
// several event layers per line, linear speed ramps, extended line events and line pictures.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartText.hpp"
#include "chart/TempoList.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// A beat written as [whole, numerator, denominator]; other lengths are allowed (see ToFloat).
struct Frac {
    std::array<int32_t, 3> values{};
    // May pass the three values kept.
    uint32_t count{0};

    static Frac Of(std::initializer_list<int32_t> list);

    // Length 3: whole + numerator / denominator, in single precision; a denominator of 0 leaves
    // the whole part alone. Empty: 0. Any other length: the first element.
    static float ToFloat(const Frac& frac);
    // Length 3: (red, green, blue) / 255, opaque; any other length: transparent black.
    static Color ToColor(const Frac& frac);
};

enum class RPENoteType : int32_t { Tap = 1, Hold = 2, Flick = 3, Drag = 4 };

// A linear speed ramp of the file; start and end keep their fraction.
struct RPESpeedEvent {
    float start{0};
    float end{0};
    Frac startTime;
    Frac endTime;
    // From version 162: the distance follows this easing (1: linear) over the slice
    // easingLeft ... easingRight.
    int32_t easingType{1};
    float easingLeft{0};
    float easingRight{1};

    // The ramp as constant-speed steps of stepBeat beats, then a closing event at its end. A ramp
    // whose two speeds are equal is one step. A ramp longer than kMaxSteps steps takes kMaxSteps
    // equal, longer steps, so that no ramp can ask for an unbounded number of events.
    std::vector<SpeedEvent> ToNormalized(const std::vector<BpmGroup>& bpm, float stepBeat = 0.125f) const;
    // The same over a cursor of the chart's tempo list, which the reader keeps for all ramps.
    std::vector<SpeedEvent> ToNormalized(const TempoCursor& seconds, float stepBeat = 0.125f) const;

    // The number of events ToNormalized makes, closing event included.
    size_t StepCount(float stepBeat = 0.125f) const;

    static constexpr int32_t kMaxSteps = 8192;
};

class RPEChartReader {
public:
    // Lines keep at most this many event layers; more are dropped with a log warning.
    static constexpr size_t kMaxLayers = 4;
    // All speed ramps of a chart together may make at most this many steps.
    static constexpr size_t kMaxSpeedSteps = size_t{1} << 22;

    // resPath: the level folder, if any, for line pictures; illustrationPath receives the
    // chart's background file name (nothing when it names none). Raises ChartFormatError for
    // text that is not JSON, a value of the wrong kind, a tempo of 0, or speed ramps that need
    // more than kMaxSpeedSteps steps.
    static Chart ReadRPEChart(const ChartText& file, const std::optional<std::string>& resPath,
                              std::optional<std::string>& illustrationPath);

    static NoteType ParseNoteType(RPENoteType type);
};

} // namespace tovi

// A practice play: a section of the chart (from a start time, to an end time or the music's end),
// played a number of times at a playback speed with the music's pitch kept. A field of a play's
// request; whoever asks for a play (the command line, the menu's practice panel) sets it.
#pragma once

#include <optional>

namespace tovi {

struct PracticeOptions {
    static constexpr double kMinSpeed = 0.5;
    static constexpr double kMaxSpeed = 2.0;
    static constexpr double kSpeedStep = 0.05;

    // Game time of the section's start and end, seconds; no end: the music's end.
    double from{0};
    std::optional<double> to;
    // Passes of the section; 0: until the player leaves it.
    int loops{1};
    double speed{1};

    bool operator==(const PracticeOptions&) const = default;
};

// 0.5 ... 2.0 in steps of 0.05 (up to rounding).
bool IsPracticeSpeed(double speed);
// The nearest practice speed to `speed`, rounded to its step.
double NearestPracticeSpeed(double speed);

} // namespace tovi

// Which frame an animated line picture shows: while one of the line's gif events is in force
// (after its start, up to its end) the event's eased value picks it, 0 the first frame and 1 the
// last, each frame taking an equal share; at any other time the picture loops by itself at its
// own frame delays, counted from game time 0.
#pragma once

#include "chart/Chart.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

class GifFrameClock {
public:
    GifFrameClock() = default;
    // `delays` in seconds, one per frame (none: a still picture); `events` sorted by start.
    GifFrameClock(std::span<const float> delays, std::vector<ValueSet> events);

    // The frame shown at `now`, -1 for a still picture. The events' cursor only moves forward.
    int32_t Frame(double now, std::span<const EaseShape> shapes);
    int32_t frames() const { return static_cast<int32_t>(ends_.size()); }

private:
    int32_t Looping(double now) const;

    // Where each frame's time ends within one loop.
    std::vector<double> ends_;
    std::vector<ValueSet> events_;
    size_t cursor_{0};
    bool started_{false};
};

} // namespace tovi

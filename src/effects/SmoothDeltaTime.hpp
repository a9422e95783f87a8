// The overlay's frame time: the mean time between its passes over the last 1.5 s or so. One
// time stamp is kept per pass; while the kept stamps span more than the period, the oldest is
// dropped, one per pass, so after a long hitch the mean comes back to the window over the
// following passes rather than at once.
#pragma once

#include <cstddef>
#include <deque>

namespace tovi {

class SmoothDeltaTime {
public:
    static constexpr double SmoothDeltaTimePeriod = 1.5;

    // One pass at `now` (unscaled seconds since start); `lastFrameTime` is the engine's unscaled
    // time of the last frame, the answer while fewer than two stamps are kept.
    double Sample(double now, double lastFrameTime);

    std::size_t count() const { return deltaTimeSamples_.size(); }

private:
    std::deque<double> deltaTimeSamples_;
};

} // namespace tovi

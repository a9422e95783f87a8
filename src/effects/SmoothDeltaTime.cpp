#include "effects/SmoothDeltaTime.hpp"

namespace tovi {

double SmoothDeltaTime::Sample(double now, double lastFrameTime) {
    deltaTimeSamples_.push_back(now);
    const std::size_t n = deltaTimeSamples_.size();
    if (n < 2) {
        return lastFrameTime;
    }
    const double span = now - deltaTimeSamples_.front();
    if (span > SmoothDeltaTimePeriod) {
        deltaTimeSamples_.pop_front();
    }
    // n stamps hold n - 1 frames: one overlay pass runs per drawn frame.
    return span / static_cast<double>(n - 1);
}

} // namespace tovi

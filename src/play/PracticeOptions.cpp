/*
 * Tests and snaps speeds on the step grid of PracticeOptions, with small tolerances because 0.05
 * has no exact binary form.
 */
#include "play/PracticeOptions.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

bool IsPracticeSpeed(double speed) {
    if (!std::isfinite(speed) || speed < PracticeOptions::kMinSpeed - 1e-9 ||
        speed > PracticeOptions::kMaxSpeed + 1e-9) {
        return false;
    }
    // 1.15 gives about 23 steps and passes; 1.13 gives 22.6 and fails, and NearestPracticeSpeed
    // turns it into 1.15.
    const double steps = speed / PracticeOptions::kSpeedStep;
    return std::abs(steps - std::round(steps)) < 1e-6;
}

double NearestPracticeSpeed(double speed) {
    if (!std::isfinite(speed)) {
        return 1.0;
    }
    const double clamped = std::clamp(speed, PracticeOptions::kMinSpeed, PracticeOptions::kMaxSpeed);
    return std::round(clamped / PracticeOptions::kSpeedStep) * PracticeOptions::kSpeedStep;
}

} // namespace tovi

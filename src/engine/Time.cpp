/*
 * One process-wide record holds the clock readings: Advance moves them on once a frame and the
 * getters only hand them out. Scaled time is computed from the base pair that SetTimeScale stores,
 * and both deltas are differences from the previous readings.
 */
#include "engine/Time.hpp"

namespace tovi {
namespace {

struct TimeState {
    double realtime{0};
    double scaled{0};
    // Scaled time is measured from the last change of scale, so a steady scale adds no drift.
    double baseRealtime{0};
    double baseScaled{0};
    float delta{0};
    float unscaledDelta{0};
    float scale{1};
    long frames{0};
};

TimeState g_time;

} // namespace

double Time::realtimeSinceStartup() {
    return g_time.realtime;
}

double Time::time() {
    return g_time.scaled;
}

double Time::unscaledTime() {
    return g_time.realtime;
}

float Time::deltaTime() {
    return g_time.delta;
}

float Time::unscaledDeltaTime() {
    return g_time.unscaledDelta;
}

float Time::timeScale() {
    return g_time.scale;
}

void Time::SetTimeScale(float scale) {
    // Rebasing keeps scaled time continuous: at real 10 and scaled 10, a change to 0.5 followed by
    // Advance(12) gives 10 + 2 × 0.5 = 11, a delta of 1.
    g_time.baseRealtime = g_time.realtime;
    g_time.baseScaled = g_time.scaled;
    g_time.scale = scale > 0 ? scale : 0;
}

long Time::frameCount() {
    return g_time.frames;
}

void Time::Advance(double realtimeSinceStartup) {
    const double previousReal = g_time.realtime;
    const double previousScaled = g_time.scaled;
    // A reading that is not later leaves both deltas at 0, yet the frame still counts.
    if (realtimeSinceStartup > g_time.realtime) {
        g_time.realtime = realtimeSinceStartup;
    }
    g_time.scaled = g_time.baseScaled + (g_time.realtime - g_time.baseRealtime) * g_time.scale;
    g_time.unscaledDelta = static_cast<float>(g_time.realtime - previousReal);
    g_time.delta = static_cast<float>(g_time.scaled - previousScaled);
    ++g_time.frames;
}

void Time::Reset() {
    g_time = TimeState{};
}

} // namespace tovi

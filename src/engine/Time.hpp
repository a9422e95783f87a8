// Frame time: real time since start, unscaled and scaled frame time and the time scale. The frame
// loop advances it once per frame from the backend's clock; tests may drive it as a manual clock.
#pragma once

namespace tovi {

class Time {
public:
    // Deadlines on the clocks are met this much early, so that a wait as long as n frames ends on
    // the n-th frame whatever the rounding of the clock readings.
    static constexpr double kDeadlineSlack = 1e-6;

    // Seconds of real time since the program started, as the backend's clock gave it this frame.
    static double realtimeSinceStartup();
    // Scaled seconds since start: the sum of every frame's deltaTime.
    static double time();
    static double unscaledTime();
    // Seconds this frame took, times the time scale.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    // Negative scales count as 0.
    static void SetTimeScale(float scale);
    // Frames begun since start (the first frame is 1).
    static long frameCount();

    // One frame: the clock now reads realtimeSinceStartup (never earlier than before).
    static void Advance(double realtimeSinceStartup);
    // Back to the start: every reading 0, time scale 1.
    static void Reset();
};

} // namespace tovi

/*
 * Works out the wait after each present. With vsync on it only times windows of kWindow frames;
 * once a window runs too fast, it switches to deadline pacing and stays there until Configure is
 * called again.
 */
#include "engine/sdl/FramePacer.hpp"

#include "engine/Log.hpp"

namespace tovi {

void FramePacer::Configure(bool vsync, int displayHz) {
    vsync_ = vsync;
    displayHz_ = displayHz;
    windowStart_ = -1;
    framesInWindow_ = 0;
    lastStart_ = -1;
}

double FramePacer::AfterPresent(double now, int targetFrameRate) {
    if (vsync_) {
        if (windowStart_ < 0) {
            windowStart_ = now;
            framesInWindow_ = 0;
            return 0;
        }
        if (++framesInWindow_ < kWindow) {
            return 0;
        }
        const double perFrame = (now - windowStart_) / framesInWindow_;
        const double refresh = displayHz_ > 0 ? 1.0 / displayHz_ : 1.0 / 60;
        windowStart_ = now;
        framesInWindow_ = 0;
        // At 60 Hz the limit is 8.3 ms a frame, so 30 frames in under 0.25 s lead to pacing.
        if (perFrame >= refresh * 0.5) {
            return 0;
        }
        vsync_ = false;
        Log::Info("Presenting does not wait for the display; pacing frames instead");
    }
    const double period = 1.0 / (targetFrameRate > 0 ? targetFrameRate : 120);
    const double deadline = lastStart_ + period;
    if (lastStart_ < 0 || now > deadline + period) {
        // The first frame, or far behind: go on at once and count from now rather than rushing
        // to catch up.
        lastStart_ = now;
        return 0;
    }
    // Counting from the deadline, not from now, keeps small delays from adding up: with a 20 ms
    // period, lastStart_ 1.000 and now 1.005, the wait is 15 ms and the next deadline 1.040.
    lastStart_ = deadline;
    return deadline > now ? deadline - now : 0;
}

} // namespace tovi

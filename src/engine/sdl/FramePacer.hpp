// Keeps the frame rate where it belongs: with vsync the display sets it and nothing waits here,
// unless presenting turns out not to wait for the display (frames come at more than twice its
// rate), in which case, as without vsync, frames are paced to the target frame rate.
#pragma once

namespace tovi {

class FramePacer {
public:
    // displayHz: the display's refresh rate, 0 when unknown.
    void Configure(bool vsync, int displayHz);

    // Called once a frame has been presented, with the clock in seconds; returns how long to
    // wait before the next frame begins.
    double AfterPresent(double now, int targetFrameRate);

    bool pacing() const { return !vsync_; }

private:
    static constexpr int kWindow = 30;
    bool vsync_{false};
    int displayHz_{0};
    double windowStart_{-1};
    int framesInWindow_{0};
    // When the frame just presented was due to begin.
    double lastStart_{-1};
};

} // namespace tovi

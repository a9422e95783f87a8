// The backend without a window: a virtual clock that moves by exactly one frame (1 / frame rate,
// 120 frames per second unless set) at the start of every frame, input injected frame by frame,
// notices sent by the caller, and no pixels. Runs are the same every time.
#pragma once

#include "engine/Backend.hpp"
#include "engine/Screen.hpp"

#include <bitset>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace tovi {

class HeadlessBackend final : public Backend {
public:
    static constexpr int kDefaultFrameRate = 120;
    using ClockListener = std::function<void(double realTimeSinceStart)>;
    using InputScript = std::function<void(long frame, double time, InputFrame& input)>;

    // Sets the screen size; raises std::invalid_argument for a frame rate or size that is not
    // positive.
    explicit HeadlessBackend(int framesPerSecond = kDefaultFrameRate, int width = Screen::kDefaultWidth,
                             int height = Screen::kDefaultHeight);

    // Takes effect from the next frame; earlier frames keep their times.
    void SetFrameRate(int framesPerSecond);
    int frameRate() const { return framesPerSecond_; }
    // The virtual clock: seconds since start.
    double now() const { return base_ + static_cast<double>(framesSinceBase_) / framesPerSecond_; }
    long framesRun() const { return frames_; }

    // Time that passes without frames (the app in the background); clock listeners are told.
    void AdvanceClock(double seconds);

    // Called, in the order added, right after the clock has moved, with the new reading; the
    // audio device mixes up to that time. Returns an id for RemoveClockListener.
    int AddClockListener(ClockListener listener);
    void RemoveClockListener(int id);

    // Input for the coming frames, one queued frame per frame in order; frames with nothing
    // queued have no touches and no keys.
    void QueueInput(InputFrame frame);
    // Called every frame after the queued input was taken (and its events made); may add to it,
    // events included.
    void SetInputScript(InputScript script) { script_ = std::move(script); }
    // A touch that begins in the next queued frame and ends in the one after, at one place.
    void Tap(Vector2 pixel, int fingerId = 0);
    int queuedFrames() const { return static_cast<int>(queue_.size()); }

    // Notices delivered at the start of the next frame.
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    void SendQuit();

    // Touch movement is filled in from the previous frame's position of the same finger. A frame
    // queued without events gets its touches' and keys' changes as events at the frame's time;
    // one queued with events keeps them (and their times).
    double BeginFrame(InputFrame& input, std::vector<AppNotice>& notices) override;

private:
    void TellListeners();
    void AddFrameEvents(InputFrame& input, double time) const;

    int framesPerSecond_;
    double base_{0};
    long framesSinceBase_{0};
    long frames_{0};
    std::vector<std::pair<int, ClockListener>> listeners_;
    int nextListenerId_{1};
    std::deque<InputFrame> queue_;
    InputScript script_;
    std::vector<AppNotice> pendingNotices_;
    std::vector<Touch> previousTouches_;
    std::bitset<InputFrame::kKeyCount> previousKeys_;
};

} // namespace tovi

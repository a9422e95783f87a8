/*
 * Drives the engine on a clock computed from a frame count, with input and notices taken from
 * queues instead of a window. Each BeginFrame moves the clock and tells the listeners, takes one
 * queued input frame, derives its events, lets the script change it, then fills in touch movement
 * and hands over the notices. The touches and keys of the frame before are kept, since movement
 * and key changes come from comparing with them.
 */
#include "engine/headless/HeadlessBackend.hpp"

#include <stdexcept>
#include <string>

namespace tovi {

HeadlessBackend::HeadlessBackend(int framesPerSecond, int width, int height)
    : framesPerSecond_(framesPerSecond) {
    if (framesPerSecond <= 0) {
        throw std::invalid_argument("the frame rate must be positive, got " +
                                    std::to_string(framesPerSecond));
    }
    Screen::SetSize(width, height);
    previousTouches_.reserve(InputFrame::kMaxTouches);
    pendingNotices_.reserve(8);
}

void HeadlessBackend::SetFrameRate(int framesPerSecond) {
    if (framesPerSecond <= 0) {
        throw std::invalid_argument("the frame rate must be positive, got " +
                                    std::to_string(framesPerSecond));
    }
    // The time so far is folded into base_ while the old rate still holds. After 240 frames at 120
    // per second base_ becomes 2.0, and at a new rate of 60 the next frame is at 2.0 + 1/60; with
    // the rate changed first, now() would read 4.0.
    base_ = now();
    framesSinceBase_ = 0;
    framesPerSecond_ = framesPerSecond;
}

void HeadlessBackend::AdvanceClock(double seconds) {
    // The clock never runs backwards; for zero or less the listeners are not called either.
    if (seconds <= 0) {
        return;
    }
    base_ = now() + seconds;
    framesSinceBase_ = 0;
    TellListeners();
}

int HeadlessBackend::AddClockListener(ClockListener listener) {
    // Ids count up and are not reused, so an old id cannot remove a later listener.
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void HeadlessBackend::RemoveClockListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void HeadlessBackend::TellListeners() {
    const double time = now();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        listeners_[i].second(time);
    }
}

void HeadlessBackend::QueueInput(InputFrame frame) {
    queue_.push_back(std::move(frame));
}

// Takes two places at the back of the queue, so two taps in a row span four frames.
void HeadlessBackend::Tap(Vector2 pixel, int fingerId) {
    InputFrame press;
    press.AddTouch({fingerId, TouchPhase::Began, pixel, {}});
    InputFrame release;
    release.AddTouch({fingerId, TouchPhase::Ended, pixel, {}});
    queue_.push_back(std::move(press));
    queue_.push_back(std::move(release));
}

void HeadlessBackend::SendFocus(bool hasFocus) {
    pendingNotices_.push_back(hasFocus ? AppNotice::FocusGained : AppNotice::FocusLost);
}

void HeadlessBackend::SendPause(bool paused) {
    pendingNotices_.push_back(paused ? AppNotice::Paused : AppNotice::Resumed);
}

void HeadlessBackend::SendQuit() {
    pendingNotices_.push_back(AppNotice::Quit);
}

// A frame queued as touches and held keys happens all at once, at the frame's time: its touches
// that began, moved or ended, then its keys that went down or came up.
void HeadlessBackend::AddFrameEvents(InputFrame& input, double time) const {
    for (int i = 0; i < input.touchCount; ++i) {
        const Touch& touch = input.touches[static_cast<size_t>(i)];
        if (touch.phase == TouchPhase::Stationary) {
            continue;
        }
        InputEvent event;
        event.kind = InputEvent::Kind::Touch;
        event.phase = touch.phase;
        event.fingerId = touch.fingerId;
        event.position = touch.position;
        event.pressFlick = touch.pressFlick;
        event.time = time;
        input.events.push_back(event);
    }
    // A key held in two frames and let go in the third gives Began, nothing, then Ended.
    for (size_t k = 0; k < input.heldKeys.size(); ++k) {
        if (input.heldKeys.test(k) == previousKeys_.test(k)) {
            continue;
        }
        InputEvent event;
        event.kind = InputEvent::Kind::Key;
        event.phase = input.heldKeys.test(k) ? TouchPhase::Began : TouchPhase::Ended;
        event.key = static_cast<KeyCode>(k);
        event.time = time;
        input.events.push_back(event);
    }
    if (!input.text.empty()) {
        InputEvent typed;
        typed.kind = InputEvent::Kind::Text;
        typed.textLength = static_cast<uint32_t>(input.text.size());
        typed.time = time;
        input.events.push_back(typed);
    }
}

double HeadlessBackend::BeginFrame(InputFrame& input, std::vector<AppNotice>& notices) {
    ++frames_;
    ++framesSinceBase_;
    TellListeners();
    const double time = now();
    if (!queue_.empty()) {
        input = std::move(queue_.front());
        queue_.pop_front();
    }
    input.eventTime = time;
    // Events queued with the frame replace the derived ones entirely; the two are not merged.
    if (input.events.empty()) {
        AddFrameEvents(input, time);
    }
    // Stored after the comparison that needs the old keys and before the script, so keys the
    // script changes do not count in the next frame's comparison.
    previousKeys_ = input.heldKeys;
    if (script_) {
        script_(frames_, time, input);
    }
    // Runs after the script so that its touches get their movement too, replacing any delta
    // already set. A finger going from (100, 50) to (130, 50) gets (30, 0); one that has just
    // begun, or was absent the frame before, gets zero.
    for (int i = 0; i < input.touchCount; ++i) {
        Touch& touch = input.touches[static_cast<size_t>(i)];
        touch.deltaPosition = {};
        if (touch.phase != TouchPhase::Began) {
            for (const Touch& before : previousTouches_) {
                if (before.fingerId == touch.fingerId) {
                    touch.deltaPosition = touch.position - before.position;
                    break;
                }
            }
        }
    }
    previousTouches_.assign(input.touches.begin(), input.touches.begin() + input.touchCount);
    notices.insert(notices.end(), pendingNotices_.begin(), pendingNotices_.end());
    pendingNotices_.clear();
    return time;
}

} // namespace tovi

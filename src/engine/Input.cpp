/*
 * Keeps the input of the current frame in one shared state, together with what is needed of the
 * frame before to tell presses and releases: its held keys and whether the pointer was down. Apply
 * moves the state on by one frame and the getters only read it, so their answers hold until the
 * next Apply or Reset. The spans, views and references they return look into that state and must
 * not be kept beyond it.
 */
#include "engine/Input.hpp"

namespace tovi {
namespace {

struct InputState {
    InputFrame current;
    std::bitset<InputFrame::kKeyCount> previousKeys;
    bool pointerHeld{false};
    bool pointerWasHeld{false};
    Vector2 pointerPosition;
};

InputState& State() {
    static InputState state;
    return state;
}

} // namespace

int Input::touchCount() {
    return State().current.touchCount;
}

const Touch& Input::GetTouch(int i) {
    // at() checks against the array's 16 slots, and a negative index turns into a huge one and
    // throws; staying below touchCount is up to the caller.
    return State().current.touches.at(static_cast<size_t>(i));
}

std::span<const Touch> Input::touches() {
    const InputState& s = State();
    return {s.current.touches.data(), static_cast<size_t>(s.current.touchCount)};
}

bool Input::GetKey(KeyCode key) {
    return State().current.heldKeys.test(static_cast<size_t>(key));
}

bool Input::GetKeyDown(KeyCode key) {
    const InputState& s = State();
    const auto k = static_cast<size_t>(key);
    return s.current.heldKeys.test(k) && !s.previousKeys.test(k);
}

bool Input::GetKeyUp(KeyCode key) {
    const InputState& s = State();
    const auto k = static_cast<size_t>(key);
    return !s.current.heldKeys.test(k) && s.previousKeys.test(k);
}

int Input::GetKeyDownCount(KeyCode key) {
    const InputState& s = State();
    int count = 0;
    // Notes that the key occurs in the events at all, so that a count of 0 from a lone release or
    // a repeat stands. Down, up, down in one frame counts 2; a key held from the previous frame
    // that goes up and down again counts 1, though GetKeyDown is false.
    bool any = false;
    for (const InputEvent& event : s.current.events) {
        if (event.kind == InputEvent::Kind::Key && event.key == key) {
            any = true;
            if (event.phase == TouchPhase::Began && !event.repeat) {
                ++count;
            }
        }
    }
    // A frame that names its keys only as held ones (a test's queued frame) still presses once.
    return any ? count : (GetKeyDown(key) ? 1 : 0);
}

bool Input::GetPointer() {
    return State().pointerHeld;
}

bool Input::GetPointerDown() {
    const InputState& s = State();
    return s.pointerHeld && !s.pointerWasHeld;
}

bool Input::GetPointerUp() {
    const InputState& s = State();
    return !s.pointerHeld && s.pointerWasHeld;
}

Vector2 Input::pointerPosition() {
    return State().pointerPosition;
}

std::string_view Input::inputString() {
    return State().current.text;
}

Vector2 Input::mouseScrollDelta() {
    return State().current.scroll;
}

std::span<const std::string> Input::droppedFiles() {
    return State().current.droppedFiles;
}

std::span<const InputEvent> Input::events() {
    return State().current.events;
}

double Input::eventTime() {
    return State().current.eventTime;
}

std::string_view Input::EventText(const InputEvent& event) {
    const std::string& text = State().current.text;
    // substr throws when the start lies past the end, hence the test; a length that runs past the
    // end is merely cut short.
    if (event.kind != InputEvent::Kind::Text || event.textBegin > text.size()) {
        return {};
    }
    return std::string_view(text).substr(event.textBegin, event.textLength);
}

void Input::Apply(const InputFrame& frame) {
    InputState& s = State();
    // Both previous values must be saved before the new frame overwrites them, or no press or
    // release would ever show.
    s.previousKeys = s.current.heldKeys;
    s.pointerWasHeld = s.pointerHeld;
    s.current.touchCount = frame.touchCount;
    s.current.touches = frame.touches;
    s.current.heldKeys = frame.heldKeys;
    s.current.text.assign(frame.text);
    s.current.scroll = frame.scroll;
    s.current.droppedFiles.assign(frame.droppedFiles.begin(), frame.droppedFiles.end());
    s.current.events.assign(frame.events.begin(), frame.events.end());
    s.current.eventTime = frame.eventTime;
    // A frame without touches releases the pointer but leaves its position alone. An ended first
    // touch still updates the position, so GetPointerUp goes with the place of release.
    s.pointerHeld = false;
    if (frame.touchCount > 0) {
        const Touch& first = frame.touches[0];
        s.pointerPosition = first.position;
        s.pointerHeld = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
    }
}

void Input::Reset() {
    State() = InputState{};
}

} // namespace tovi

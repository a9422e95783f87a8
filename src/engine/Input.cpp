/*
 * Keeps one process-wide copy of the latest input frame and answers queries from it. Apply is to
 * be called once per frame, before the queries: it moves the held keys and pointer into the
 * previous state, then copies the new frame in. The Down and Up queries compare the two states, so
 * they hold for one frame. Spans, views and references handed out point into this state and last
 * only until the next Apply or Reset.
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
    // The bound that at checks is the array's size, kMaxTouches, not touchCount.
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

void Input::Apply(const InputFrame& frame) {
    InputState& s = State();
    // Both previous values must be saved before the new frame overwrites what they are taken from.
    s.previousKeys = s.current.heldKeys;
    s.pointerWasHeld = s.pointerHeld;
    s.current.touchCount = frame.touchCount;
    s.current.touches = frame.touches;
    s.current.heldKeys = frame.heldKeys;
    s.current.text.assign(frame.text);
    s.current.scroll = frame.scroll;
    s.current.droppedFiles.assign(frame.droppedFiles.begin(), frame.droppedFiles.end());
    // A frame without touches releases the pointer but leaves its position alone. An Ended touch
    // still updates the position, so GetPointerUp comes with the place of release.
    s.pointerHeld = false;
    if (frame.touchCount > 0) {
        const Touch& first = frame.touches[0];
        s.pointerPosition = first.position;
        s.pointerHeld = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
    }
}

void Input::Reset() {
    // Previous keys go too, so no key-up follows, and a key still held at the next Apply counts as
    // newly pressed.
    State() = InputState{};
}

} // namespace tovi

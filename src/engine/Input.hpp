// Per-frame input: the touches of this frame (slot, phase, pixel position with the origin at the
// bottom left), the primary pointer (the first touch; the mouse is touch 0 on the desktop), held
// keys, the text typed this frame, the mouse wheel and files dropped on the window; and every
// touch, key and text event since the last frame, in the order they happened, each with its own
// time. A backend fills an InputFrame at the start of every frame.
#pragma once

#include "engine/Vector.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId{0};
    TouchPhase phase{TouchPhase::Began};
    // Pixels, origin at the bottom left of the screen.
    Vector2 position;
    // Movement since the previous frame, pixels.
    Vector2 deltaPosition;
    // A press that is its own flick (a replayed key press, which cannot travel).
    bool pressFlick{false};
};

// clang-format off
enum class KeyCode : uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, End,
    LeftBracket, RightBracket, Comma, Period,
    Count
};
// clang-format on

// One event as it happened. Its time is on the event clock: seconds, the backend's own (SDL's
// event timestamps in a window, the virtual clock headless); the frame's reading of the same clock
// is InputFrame::eventTime, so an event lies eventTime - time before the frame took its input.
struct InputEvent {
    enum class Kind : uint8_t { Touch, Key, Text };
    Kind kind{Kind::Touch};
    // Touches: Began, Moved, Ended or Canceled. Keys: Began (down) or Ended (up).
    TouchPhase phase{TouchPhase::Began};
    // The touch's finger id, as the frame's touches give it.
    int fingerId{0};
    KeyCode key{KeyCode::None};
    // A key down that the operating system's repeat made while the key was held.
    bool repeat{false};
    // A press that is its own flick (a replayed key press, which cannot travel).
    bool pressFlick{false};
    // Touches: pixels, origin at the bottom left of the screen.
    Vector2 position;
    // Text: the bytes [textBegin, textBegin + textLength) of the frame's text.
    uint32_t textBegin{0};
    uint32_t textLength{0};
    double time{0};
};

// What a backend reports for one frame.
struct InputFrame {
    static constexpr int kMaxTouches = 16;
    static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

    std::array<Touch, kMaxTouches> touches{};
    int touchCount{0};
    std::bitset<kKeyCount> heldKeys;
    // Text typed this frame, UTF-8.
    std::string text;
    // Mouse wheel movement this frame in notches: y positive away from the user (scrolling up),
    // x positive to the right.
    Vector2 scroll;
    // Files and folders dropped on the window this frame, as paths.
    std::vector<std::string> droppedFiles;
    // Every event since the last frame, in order.
    std::vector<InputEvent> events;
    // The event clock when the frame took its input.
    double eventTime{0};

    // Touches beyond kMaxTouches are dropped.
    void AddTouch(const Touch& touch) {
        if (touchCount < kMaxTouches) {
            touches[static_cast<size_t>(touchCount++)] = touch;
        }
    }
    void SetKey(KeyCode key, bool held) { heldKeys.set(static_cast<size_t>(key), held); }
    void Clear() {
        touchCount = 0;
        heldKeys.reset();
        text.clear();
        scroll = {};
        droppedFiles.clear();
        events.clear();
        eventTime = 0;
    }
};

class Input {
public:
    static int touchCount();
    // i in [0, touchCount).
    static const Touch& GetTouch(int i);
    static std::span<const Touch> touches();

    static bool GetKey(KeyCode key);
    // Held now and not in the previous frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // The times the key went down since the last frame (its repeats left out): a key pressed
    // several times between two frames counts each press.
    static int GetKeyDownCount(KeyCode key);

    // The primary pointer is the first touch of the frame while it is not ended or cancelled.
    static bool GetPointer();
    // Pressed this frame: held now, not held in the previous frame.
    static bool GetPointerDown();
    static bool GetPointerUp();
    // Pixels, origin bottom left; the last known place once released.
    static Vector2 pointerPosition();

    static std::string_view inputString();
    // The wheel's movement this frame (see InputFrame::scroll).
    static Vector2 mouseScrollDelta();
    static std::span<const std::string> droppedFiles();
    // This frame's events in order, and the event clock when the frame took them.
    static std::span<const InputEvent> events();
    static double eventTime();
    // The text of a Text event.
    static std::string_view EventText(const InputEvent& event);

    // The frame loop: this frame's input becomes current, the previous one is remembered.
    static void Apply(const InputFrame& frame);
    static void Reset();
};

} // namespace tovi

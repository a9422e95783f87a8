// Scripted touches for headless play: a JSON file of touch events in game time and world units,
// and of key events, replayed frame by frame.
//
//   {"touches": [{"time": 2.0, "slot": 0, "phase": "began", "x": 0.0, "y": -3.0}, ...],
//    "keys": [{"time": 2.0, "key": "F", "action": "down"}, ...]}
//
// Either list may be left out. A key is a letter, a digit or "Space"; its action is "down", "up"
// or "repeat" (the operating system's key repeat while it is held, which changes nothing).
// An event applies on the first frame whose game time is at or past its time; a slot takes at
// most one event a frame (a later one waits for the next frame); a touch that is down and has no
// event in a frame is stationary where it last was; a touch that ended is gone the frame after.
#pragma once

#include "engine/Input.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

enum class ScriptPhase : int32_t { Began, Moved, Stationary, Ended, Cancelled };

struct ScriptedTouch {
    int slot{0};
    ScriptPhase phase{ScriptPhase::Began};
    // World units of the play camera.
    float x{0};
    float y{0};
    // A began entry marked "flick": the press is its own flick, as a key's is.
    bool flick{false};

    bool operator==(const ScriptedTouch&) const = default;
};

struct TouchScriptEvent {
    double time{0};
    ScriptedTouch touch;
};

struct KeyScriptEvent {
    double time{0};
    KeyCode key{KeyCode::None};
    bool down{false};
};

class TouchScript {
public:
    static constexpr int kSlots = 10;

    // Raises ChartFormatError naming the entry for a malformed script: not JSON, a missing or
    // mistyped field, an unknown phase, a slot outside 0 ... 9, times out of order, or a touch
    // that moves before it began or begins twice; an unknown key or action, or a key that goes
    // up or repeats while it is up or goes down while it is down.
    static TouchScript Parse(std::string_view text);

    // The touches of the frame at game time `now`, ordered by slot. Times only move forward.
    const std::vector<ScriptedTouch>& Frame(double now);

    const std::vector<TouchScriptEvent>& events() const { return events_; }
    // Key events that change a key (repeats are dropped as they are read).
    const std::vector<KeyScriptEvent>& keyEvents() const { return keyEvents_; }

    // The keys held in the frame at game time `now`. A key takes at most one event a frame, so a
    // key that goes down and up between two frames is held in one. Times only move forward.
    const std::vector<KeyCode>& HeldKeys(double now);

private:
    std::vector<TouchScriptEvent> events_;
    // Per slot: the index of its next event in events_, its state.
    struct Slot {
        std::vector<size_t> pending;
        size_t next{0};
        bool down{false};
        ScriptedTouch last;
    };
    std::vector<Slot> slots_{kSlots};
    std::vector<ScriptedTouch> frame_;
    std::vector<KeyScriptEvent> keyEvents_;
    // Per key: its events' indices, the next one and whether it is down.
    struct Key {
        std::vector<size_t> pending;
        size_t next{0};
        bool down{false};
    };
    std::vector<Key> keys_{static_cast<size_t>(KeyCode::Count)};
    std::vector<KeyCode> held_;
};

} // namespace tovi

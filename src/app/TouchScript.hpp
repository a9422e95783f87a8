// Scripted touches for headless play: a JSON file of touch events in game time and world units,
// and of key events, each played at its own game time.
//
//   {"touches": [{"time": 2.0, "slot": 0, "phase": "began", "x": 0.0, "y": -3.0}, ...],
//    "keys": [{"time": 2.0, "key": "F", "action": "down"}, ...]}
//
// Either list may be left out. A key is a letter, a digit or "Space"; its action is "down", "up"
// or "repeat" (the operating system's key repeat while it is held, which changes nothing).
// Every entry happens at its own time, whatever the frame rate: the frame that reaches it takes
// it, with every other entry due by then, in order. A touch that is down stays where it last was
// until its next entry; one that ended is gone at once.
#pragma once

#include "engine/Input.hpp"
#include "gameplay/PlayInput.hpp"

#include <cstdint>
#include <optional>
#include <span>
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
    // A began entry marked "held": the finger was down already (it went down while the play was
    // paused), so it touches nothing as it begins.
    bool held{false};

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
    // A key's name in a script: its letter, its digit or "Space" (empty for another key).
    static std::string_view KeyName(KeyCode key);
    // The key of a name in a script: a letter (either case), a digit or "Space".
    static std::optional<KeyCode> KeyOfName(std::string_view name);

    const std::vector<TouchScriptEvent>& events() const { return events_; }
    // Key events that change a key (repeats are dropped as they are read).
    const std::vector<KeyScriptEvent>& keyEvents() const { return keyEvents_; }

    // Every touch and key entry as the play takes it, in time order (touches before keys at equal
    // times): a touch's id is its slot, a key's its KeyCode; a began entry marked held is a move
    // of a finger the play has not seen go down; a stationary entry that stays put is left out,
    // one that is elsewhere puts the finger there at rest.
    const std::vector<PlayInputEvent>& playEvents() const { return playEvents_; }

    // The play events due by game time `now` that no earlier call handed out. Times only move
    // forward.
    std::span<const PlayInputEvent> Due(double now);
    // Keys down after the events handed out so far.
    const std::vector<KeyCode>& HeldKeys() const { return held_; }

private:
    std::vector<TouchScriptEvent> events_;
    std::vector<KeyScriptEvent> keyEvents_;
    std::vector<PlayInputEvent> playEvents_;
    size_t next_{0};
    std::vector<KeyCode> held_;

    void MakePlayEvents();
};

} // namespace tovi

// Scripted touches for headless play: a JSON file of touch events in game time and world units,
// replayed frame by frame.
//
//   {"touches": [{"time": 2.0, "slot": 0, "phase": "began", "x": 0.0, "y": -3.0}, ...]}
//
// An event applies on the first frame whose game time is at or past its time; a slot takes at
// most one event a frame (a later one waits for the next frame); a touch that is down and has no
// event in a frame is stationary where it last was; a touch that ended is gone the frame after.
#pragma once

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

    bool operator==(const ScriptedTouch&) const = default;
};

struct TouchScriptEvent {
    double time{0};
    ScriptedTouch touch;
};

class TouchScript {
public:
    static constexpr int kSlots = 10;

    // Raises ChartFormatError naming the entry for a malformed script: not JSON, a missing or
    // mistyped field, an unknown phase, a slot outside 0 ... 9, times out of order, or a touch
    // that moves before it began or begins twice.
    static TouchScript Parse(std::string_view text);

    // The touches of the frame at game time `now`, ordered by slot. Times only move forward.
    const std::vector<ScriptedTouch>& Frame(double now);

    const std::vector<TouchScriptEvent>& events() const { return events_; }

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
};

} // namespace tovi

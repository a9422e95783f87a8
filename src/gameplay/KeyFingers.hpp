// Keys played as fingers. A key going down becomes a touch beginning at the earliest note that
// can be judged now (along its line), or at the centre of the line nearest the middle of the view
// when none can; held, it rests on that place of that line as the line moves, so holds and drags
// under it are caught as a resting finger catches them; released, its touch ends. A key pressed
// while a flick is open under it flicks it. At most kSlots keys are fingers at once; a key that
// goes down again while it is down (a repeat) makes no touch.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"
#include "gameplay/JudgeControl.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

class LineState;
struct NoteFrame;

// A key of the frame: its own id (any number that tells keys apart) and what it does: Began when
// it went down, Stationary while it is held, Ended when it came up.
struct KeyTouch {
    int key{0};
    TouchPhase phase{TouchPhase::Began};
};

class KeyFingers {
public:
    static constexpr int kSlots = 10;

    KeyFingers() { began_.reserve(kSlots); }

    // Takes the frame's keys and appends their touches to `touches` (whose earlier entries are
    // the frame's real touches): a held key where its line has it now, a new key where it will be
    // placed by Place. `view` is the corners of what the camera sees. A key down that the frame
    // does not name any more ends.
    void Update(std::span<const KeyTouch> keys, std::span<const LineState> lines,
                const std::array<Vector2, 4>& view, std::vector<FingerTouch>& touches);
    // Puts the keys that went down this frame on their notes, once the frame's notes have
    // opened, and gives their fingers (by their place in the frame's touches) that place on every
    // line. A note that a touch beginning this frame is over is left to it. Not while paused: a
    // key pressed then rests on the nearest line's centre.
    void Place(std::span<const NoteFrame> frames, JudgeControl& judge);

    // Keys down now.
    int held() const;
    void Clear();

private:
    struct Slot {
        int key{0};
        bool down{false};
        bool seen{false};
        // Where the key rests: a line and a line-local x.
        size_t line{0};
        float x{0};
    };
    // A key that went down this frame: its slot and its place among the frame's touches.
    struct Began {
        size_t slot{0};
        int finger{0};
    };
    Slot* Find(int key);
    Slot* Free();

    std::array<Slot, kSlots> slots_{};
    std::vector<Began> began_;
    // The frame's real touches, before the keys.
    int touchCount_{0};
};

} // namespace tovi

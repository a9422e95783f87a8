// Touch judgement: one Finger per slot, every finger projected onto every line, and each touch
// judged at the moment of its own event: a touch that goes down hits the nearest note of each
// line that is open at that moment (the notes of a chord on different lines together), and a
// finger whose move makes it a new flick catches a flick open then. The frame's notes are asked
// at the event's game time (the frames' `now`), so the grade is the event's offset whatever the
// frame rate.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"
#include "gameplay/Finger.hpp"
#include "gameplay/PlayInput.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

class LineState;
struct NoteFrame;

class JudgeControl {
public:
    static constexpr int kFingers = 10;

    std::array<Finger, kFingers> fingers{};
    // Fingers down now.
    int numOfFingers{0};

    JudgeControl();

    // A touch's event reaches its finger: a touch going down takes the slot of its own id when
    // that is free, else the lowest free one (an eleventh finger has none); a move or an end goes
    // to the slot of its touch. A touch that was never seen going down takes a slot when it moves,
    // as a finger that did not begin now. Returns the slot, or -1.
    int Apply(const PlayInputEvent& event);
    // The finger in `slot` lets go, once its last event has been judged.
    void Release(int slot);
    // Slot of the touch `id` while it is down, or -1.
    int SlotOf(int id) const;
    // The slots down now, one bit each.
    uint32_t downMask() const { return downMask_; }

    // The finger's place along the lines given (by index).
    void Project(int slot, std::span<LineState> lines, std::span<const uint32_t> which) const;
    // Every finger's, for a frame whose lines have moved.
    void ProjectAll(std::span<LineState> lines) const;

    // The finger in `slot` at the moment its frames ask at: a touch that began then hits the
    // notes it is over that are open then (one per line, a chord's together), a new flick catches
    // a flick it is over. `frames` holds one frame context per line, in line order, each with the
    // notes its events can reach; only the lines `which` (by index, in line order) hold any.
    void Judge(int slot, std::span<const NoteFrame> frames, std::span<const uint32_t> which);

    // The note of the line (by its place among the line's notes) that the finger hits, or -1;
    // a new flick over an open flick catches it on the way.
    int32_t GetNearestNote(const NoteFrame& line, Finger& finger);

    void Clear();

private:
    struct Candidate {
        size_t line{0};
        int32_t note{0};
    };
    std::vector<Candidate> candidates_;
    uint32_t downMask_{0};
};

} // namespace tovi

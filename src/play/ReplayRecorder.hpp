// What a play's fingers did, as touch-script entries: each frame of running play, the touches the
// judgement saw (a key played as a finger is recorded as the touch it became, where it was put),
// in game time and world units. A touch keeps one of ten slots from its beginning to its end;
// a finger that holds still makes no entry. Room is made before play, so a frame records without
// allocating unless a play touches far more than its notes ask.
#pragma once

#include "engine/Input.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace tovi {

class Finger;

struct ReplayTouch {
    double time{0};
    int slot{0};
    TouchPhase phase{TouchPhase::Began};
    float x{0};
    float y{0};
    // A key's press, which is its own flick.
    bool flick{false};
};

class ReplayRecorder {
public:
    static constexpr int kSlots = 10;

    // Empties the recording and makes room for a play of `notes` notes.
    void Begin(size_t notes);

    // One frame of running play at game time `now`: the frame's fingers in the judgement's order,
    // the first `ids.size()` of them real touches with those ids, the rest keys. A touch that was
    // down and is not among them any more ends where it was.
    void Capture(double now, std::span<const Finger> fingers, std::span<const int> ids);

    std::span<const ReplayTouch> touches() const { return touches_; }

private:
    struct Live {
        bool down{false};
        // A real touch's id, or -1 for a key.
        int id{-1};
        float x{0};
        float y{0};
        bool seen{false};
    };
    int SlotFor(int id) const;
    void Emit(double now, int slot, TouchPhase phase, float x, float y, bool flick = false);

    std::vector<ReplayTouch> touches_;
    std::array<Live, kSlots> live_{};
    // Slots that ended this frame: a slot takes one entry a frame.
    std::array<bool, kSlots> endedNow_{};
};

} // namespace tovi

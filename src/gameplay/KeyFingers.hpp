// Keys played as fingers. A key going down becomes a touch beginning, at the moment it went down,
// at the earliest note that can be judged then (along its line), or at the centre of the line
// nearest the middle of the view when none can; held, it rests on that place of that line as the
// line moves, so holds and drags under it are caught as a resting finger catches them; released,
// its touch ends. A key pressed while a flick is open under it flicks it. Each press is a finger of
// its own, however many come between two frames. At most kSlots keys are fingers at once; a key
// that goes down again while it is down (a repeat) makes no touch.
#pragma once

#include "engine/Vector.hpp"
#include "gameplay/JudgeControl.hpp"
#include "gameplay/PlayInput.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tovi {

class LineState;
struct NoteFrame;

class KeyFingers {
public:
    static constexpr int kSlots = 10;
    // The touch ids of keys' fingers lie above any touch's.
    static constexpr int kKeyIdBase = 1 << 20;

    // A key goes down at the frames' moment (frames[l].now): the touch it becomes, placed on the
    // earliest note open then (not while paused: then on the nearest line's centre); nothing for a
    // key already down or an eleventh key. `view` is the corners of what the camera sees.
    std::optional<PlayInputEvent> Press(const PlayInputEvent& key, std::span<const NoteFrame> frames,
                                        const std::array<Vector2, 4>& view, bool paused);
    // A key comes up: its touch ends where it rests; nothing for a key that is not a finger.
    std::optional<PlayInputEvent> Release(const PlayInputEvent& key, std::span<const LineState> lines);
    // Each key down rests where its line has it this frame: its finger is moved there.
    void Follow(std::span<const LineState> lines, JudgeControl& judge) const;

    // Keys down now.
    int held() const;
    void Clear();

private:
    struct Slot {
        int key{0};
        bool down{false};
        // Where the key rests: a line and a line-local x.
        size_t line{0};
        float x{0};
    };
    Slot* Find(int key);

    std::array<Slot, kSlots> slots_{};
};

} // namespace tovi

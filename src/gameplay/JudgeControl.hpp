// Touch judgement: one Finger per touch slot, every finger projected onto every line, and each
// touch that began this frame hitting the nearest open note of each line, the notes of a chord
// on different lines together. It runs after the notes have opened and closed their windows at
// the frame's game time, so a touch is judged against the time of the frame it belongs to.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"
#include "gameplay/Finger.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tovi {

class LineState;
struct NoteFrame;

// One touch of the frame: its phase, its pixel position and its place in the world.
struct FingerTouch {
    TouchPhase phase{TouchPhase::Began};
    Vector2 pixel;
    Vector3 world;
    // Began as a flick: a key press, or a replay of one.
    bool pressFlick{false};
};

class JudgeControl {
public:
    static constexpr int kFingers = 10;

    std::array<Finger, kFingers> fingers{};
    // Touches this frame, at most kFingers (more have no slot and are not judged).
    int numOfFingers{0};

    JudgeControl() {
        candidates_.reserve(64);
        scratch_.reserve(64);
    }

    void UpdateTouchInput(std::span<const FingerTouch> touches);
    // Every finger's place along every line.
    void ProjectOntoLines(std::span<LineState> lines) const;
    // `frames` holds one frame context per line, in line order.
    void UpdateJudge(std::span<const NoteFrame> frames);

    // The note of the line (by its place among the line's notes) that the finger hits, or -1;
    // a new flick over an open flick catches it on the way.
    int32_t GetNearestNote(const NoteFrame& line, Finger& finger);

private:
    struct Candidate {
        size_t line{0};
        int32_t note{0};
    };
    std::vector<Candidate> candidates_;
    std::vector<int32_t> scratch_;
};

} // namespace tovi

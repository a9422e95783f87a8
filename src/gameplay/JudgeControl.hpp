// Touch judgement: reads the touches every frame into one Finger per slot, projects every finger
// onto every line, and lets each touch that began this frame hit the nearest open note of each
// line, the notes of a chord on different lines together. With autoplay on it does nothing.
#pragma once

#include "engine/Component.hpp"
#include "gameplay/Finger.hpp"

#include <array>
#include <vector>

namespace tovi {

class Note;

class JudgeControl final : public Behaviour {
public:
    static constexpr int kFingers = 10;

    std::array<Finger, kFingers> fingers{};
    // Touches this frame, at most kFingers (more have no slot and are not judged).
    int numOfFingers{0};
    // The candidates of the finger being judged, one at most per line.
    std::vector<Note*> notesInJudge;

    void Awake() override { notesInJudge.reserve(64); }
    void Update() override;
    void UpdateTouchInput();
    void UpdateJudge();
};

} // namespace tovi

// A tap note: open for touch within 0.2 s of its time, graded by the tap's offset.
#pragma once

#include "gameplay/Note.hpp"

namespace tovi {

class Click final : public Note {
public:
    void OnNoteStart() override { type = NoteType::Click; }
    void OnNoteUpdate() override { UpdateJudgeNote(); }
    void UpdateJudgeNote() override;
    HitACC JudgeNote() override { return judgement::JudgeClick(Offset()); }
    bool RightInput(const Finger& finger) override { return finger.isFirstClick(); }
    void HitNote(Finger& finger) override;
};

// A drag note: caught by any finger over it as it passes, hit Perfect just after its time. It
// never opens for touch and never takes a finger.
class Drag final : public Note {
public:
    bool draged{false};

    void OnNoteStart() override {
        type = NoteType::Drag;
        draged = false;
    }
    void OnNoteUpdate() override;
};

// A flick note: caught by a new flick over it, hit Perfect just after its time.
class Flick final : public Note {
public:
    bool isFlicked{false};

    void OnNoteStart() override {
        type = NoteType::Flick;
        isFlicked = false;
    }
    void OnNoteUpdate() override;
    void UpdateJudgeNote() override;
    bool RightInput(const Finger& finger) override { return finger.isNewFlick; }
    void HitNote(Finger& finger) override;
};

} // namespace tovi

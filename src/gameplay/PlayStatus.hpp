// What one play has come to, frame by frame: the game time of the frame, the grade counts with
// early and late Goods, the combo and the best combo, the full-combo state, the hit weight the
// score is made of, and where the play stands. One record, kept by the play field and handed to
// whatever reads it; nothing else holds a copy of these values.
#pragma once

#include "gameplay/HitOffsets.hpp"
#include "gameplay/NoteJudgement.hpp"
#include "gameplay/Scoring.hpp"

#include <cstdint>

namespace tovi {

// The full-combo state only worsens: every judgement Perfect, then a Good among them, then a
// Bad or a Miss.
enum class FCAP : int32_t { AllPerfect = 0, FullCombo = 1, None = 2 };

enum class PlayPhase : uint8_t {
    // The level is set up and waits for its music.
    Waiting,
    Running,
    Paused,
    // Paused, with the resume countdown running.
    CountingDown,
    // The countdown is over: the chart clock runs again and the music comes back at a DSP time
    // just ahead (the clock picks up exactly there).
    Resuming,
    // Hyper mode ran out of health.
    Failed,
    // The music is over.
    Ended,
};

struct PlayStatus {
    // Game time of this frame, seconds since the chart clock started.
    double nowTime{0};
    // Scaled seconds since the last frame.
    float deltaTime{0};
    GradeCounts counts;
    int32_t goodEarly{0};
    int32_t goodLate{0};
    int32_t combo{0};
    // The highest combo seen, sampled once a frame.
    int32_t maxCombo{0};
    FCAP fcap{FCAP::AllPerfect};
    // Sum of hit weights: Perfect 1, Good 0.6.
    float score{0};
    // Notes that are judged (not fake).
    int32_t realNotes{0};
    PlayPhase phase{PlayPhase::Waiting};
    // Every timed hit so far, ms from its note (room made for every real note).
    HitOffsets hitOffsets;

    // Play has started and has not ended: pausing is possible.
    // The chart clock runs (while resuming it waits for the music's return on its own).
    bool IsRunning() const { return phase == PlayPhase::Running || phase == PlayPhase::Resuming; }
    bool IsStart() const {
        return phase == PlayPhase::Running || phase == PlayPhase::Paused ||
               phase == PlayPhase::CountingDown || phase == PlayPhase::Resuming;
    }
    // The chart clock is frozen: before play, while paused and counting down, and after a failure.
    bool IsPause() const {
        return phase == PlayPhase::Waiting || phase == PlayPhase::Paused ||
               phase == PlayPhase::CountingDown || phase == PlayPhase::Failed;
    }
    int32_t CalculateScore(bool hyper) const {
        return tovi::CalculateScore(score, maxCombo, realNotes, hyper);
    }
};

struct JudgementRecord;

// Scores one grade: Perfect and Good add to the combo and the hit weight, a Good spoils an
// all-Perfect play and counts as late when offset > 0 (early otherwise); Bad and Miss break the
// combo and the full combo. Another value raises an error with the message "Note not judged!!!".
void AddScore(PlayStatus& state, HitACC acc, float offset);
// A note missed before its grade is scored: the combo goes, and the full combo with it.
void BreakCombo(PlayStatus& state);
// What a record does to the state: a judged note's grade (and a timed hit's offset), a combo
// break; effects nothing.
void ApplyJudgement(PlayStatus& state, const JudgementRecord& record);

} // namespace tovi

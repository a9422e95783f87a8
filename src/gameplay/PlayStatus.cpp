/*
 * Applies judgement records to the play state. ApplyJudgement sorts a record by its kind: a judged
 * note goes through AddScore, which moves count, combo, hit weight and full-combo state together,
 * and a combo break goes through BreakCombo.
 */
#include "gameplay/PlayStatus.hpp"

#include "engine/Error.hpp"
#include "gameplay/JudgementRecord.hpp"

namespace tovi {
namespace {

// A grade outside the four: a fault of the program, never of the chart.
class JudgementError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "JudgementError"; }
};

} // namespace

void AddScore(PlayStatus& state, HitACC acc, float offset) {
    switch (acc) {
    case HitACC::Perfect:
        ++state.combo;
        state.score += 1;
        ++state.counts.perfect;
        return;
    case HitACC::Good:
        // An offset of exactly 0 counts as early.
        ++(offset > 0 ? state.goodLate : state.goodEarly);
        ++state.combo;
        state.score += 0.6f;
        ++state.counts.good;
        // Only AllPerfect steps down here, so a Good after a Miss cannot lift None back to
        // FullCombo.
        if (state.fcap == FCAP::AllPerfect) {
            state.fcap = FCAP::FullCombo;
        }
        return;
    case HitACC::Bad:
        state.combo = 0;
        ++state.counts.bad;
        state.fcap = FCAP::None;
        return;
    case HitACC::Miss:
        state.combo = 0;
        state.fcap = FCAP::None;
        ++state.counts.miss;
        return;
    }
    throw JudgementError("Note not judged!!!");
}

// Leaves counts.miss alone: the grade is scored by a record of its own, and counting here too
// would count the note twice.
void BreakCombo(PlayStatus& state) {
    state.fcap = FCAP::None;
    state.combo = 0;
}

void ApplyJudgement(PlayStatus& state, const JudgementRecord& record) {
    switch (record.kind) {
    case JudgementRecord::Kind::Judged:
        AddScore(state, record.grade, record.offset);
        if (IsTimedHit(record)) {
            // Seconds become milliseconds: 0.045 is stored as 45.
            state.hitOffsets.Add(record.offset * 1000);
        }
        return;
    case JudgementRecord::Kind::ComboBreak:
        BreakCombo(state);
        return;
    case JudgementRecord::Kind::HoldTap:
    case JudgementRecord::Kind::HoldTick:
        return;
    }
}

} // namespace tovi

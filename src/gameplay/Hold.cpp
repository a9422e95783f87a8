/*
 * Judges holds from tap to tail and works out where and how long they are drawn. Update runs the
 * judging step and then the placing step each frame, while HitNote and CheckFingers act on touches
 * in between. They share flags on the note: isJudged closes it to further taps, isHolding lets it
 * tick, and missHold marks it failed. A failed hold stays in play, and its grade is reported only
 * when its end passes.
 */
#include "gameplay/Hold.hpp"

#include "gameplay/NoteFrame.hpp"

namespace tovi {
namespace {

void Emit(const NoteFrame& frame, const Note& note, JudgementRecord::Kind kind, HitACC grade) {
    JudgementRecord record;
    record.kind = kind;
    record.grade = grade;
    record.type = NoteType::Hold;
    record.soundID = note.soundID;
    record.effectTint = note.effectTint;
    record.line = frame.lineIndex;
    record.note = note.index;
    // The tap's timing goes with the hold's effects; a break times nothing.
    record.offset = kind == JudgementRecord::Kind::ComboBreak ? 0 : note.hitOffset;
    record.place = frame.Place(frame.DrawnX(note), note.posY);
    record.time = frame.now;
    frame.log->Emit(record);
}

// The tap on the head: Perfect within 0.08 s, else Good; the tap sound and an effect.
void OnClick(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (note.isFake || note.missHold) {
        return;
    }
    const double d = frame.Offset(note);
    // Stored before OnHoldStart, because Emit copies hitOffset into the record it logs.
    note.hitOffset = static_cast<float>(d);
    note.holdFirstHit = judgement::JudgeHoldClick(d);
    note.isJudged = true;
    notes::RemoveNearJudgeNotes(frame, n);
    Hold::OnHoldStart(frame, n, note.holdFirstHit);
    note.isHolding = true;
}

// The fail rules of a hold whose head time `time` has passed, at `now`.
bool LetGoTooEarly(const Note& note, double now) {
    // With the head at 10.00 and a holdTime of 2, this is true after 10.15 up to and including
    // 11.82. A hold of 0.33 s or less has no such span, so letting go never fails it.
    return now - note.time <= note.holdTime - judgement::kMissLate &&
           now - judgement::kHoldReleaseGrace > note.time;
}

void UpdateHoldJudge(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    const double now = frame.now;
    const double time = note.time;
    if (note.isFake) {
        // A fake hold is dropped after its end without a grade, a record or a finger check.
        if (time + note.holdTime - now < 0) {
            note.gone = true;
        }
        return;
    }
    if (judgement::InJudgeTime(now - time) && !note.isJudged) {
        notes::AddToNearJudgeNotes(frame, n);
    }
    // True again on each later frame of a missed hold; missedNote inside MissHold keeps the combo
    // break to one.
    if (time < now - judgement::kMissLate && !note.isHolding) {
        Hold::MissHold(frame, n);
    }
    if (!(time < now)) {
        return;
    }
    note.headHidden = true;
    note.posY = 0;
    note.placed = true;
    note.holdEffectTimer += frame.deltaTime;
    if (note.isHolding && note.holdEffectTimer > Hold::HalfBeat(*frame.line) && !note.missHold) {
        Hold::OnHold(frame, n, note.holdFirstHit);
        note.holdEffectTimer = 0;
    }
    const bool fingerOver = frame.line->HasPointX(frame.DrawnX(note), frame.fingers, note.judgeArea);
    if (!fingerOver && !frame.paused) {
        // Letting go is allowed in the first 0.15 s after the head and in the last 0.18 s.
        if (LetGoTooEarly(note, now)) {
            Hold::MissHold(frame, n);
        }
    }
    if (now - time > note.holdTime) {
        // Reached by failed holds too: MissHold has set holdFirstHit to Miss, so that is the grade
        // scored here.
        notes::Hit(frame, n, note.holdFirstHit, note.hitOffset);
    }
}

} // namespace

float Hold::HalfBeat(const LineState& line) {
    // A nowBpm of 60 gives 0.5 s. The tempo is a divisor, so it must not be zero.
    return 60 / line.nowBpm * 0.5f;
}

float Hold::HoldLength(const Note& note, const NoteFrame& frame) {
    return frame.line->HoldArea(note.time, note.time + note.holdTime, note.holdSpan) * note.speed * 0.5f /
           frame.holdLengthFactor;
}

bool Hold::Visible(const Note& note, float length, double now) {
    // With time 10, holdTime 2 and visibleTime 1.5, the hold shows once now is past 10.5.
    return length > 0 && note.time + note.holdTime - now < note.visibleTime;
}

void Hold::SetHoldPosition(const NoteFrame& frame, int32_t n) {
    const Note& note = frame.at(n);
    SetHoldPosition(frame, n, frame.line->GetSpeedDistance(note.time, note.speedsStarted));
}

void Hold::SetHoldPosition(const NoteFrame& frame, int32_t n, float scrolled) {
    Note& note = frame.at(n);
    // A negative distance without a cut leaves posY alone, so the 0 set by UpdateHoldJudge after
    // the head's time stays.
    if (scrolled >= 0) {
        note.posY = notes::CalculateNotePosY(note, note.speed * scrolled);
        note.placed = true;
    } else if (CutAtLine(frame, note)) {
        note.posY = notes::CalculateNotePosY(note, 0);
        note.placed = true;
    }
}

float Hold::TailDistance(const Note& note, const LineState& line) {
    return note.speed * line.GetSpeedDistance(note.time + note.holdTime);
}

bool Hold::CutAtLine(const NoteFrame& frame, const Note& note) {
    return frame.holdsByTail && note.isHold() && !note.carried && frame.now < note.time && note.distance < 0;
}

bool Hold::ShownByTail(const NoteFrame& frame, const Note& note) {
    return CutAtLine(frame, note) && TailDistance(note, *frame.line) > 0;
}

void Hold::Update(const NoteFrame& frame, int32_t n, float scrolled) {
    // Judging comes first because it can finish the hold, and a gone note must not be placed
    // again.
    UpdateHoldJudge(frame, n);
    if (!frame.at(n).gone) {
        SetHoldPosition(frame, n, scrolled);
    }
}

void Hold::HitNote(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    // The isJudged test stops a second tap from regrading a hold, or reviving one that already
    // failed.
    if (note.isFake || note.isJudged) {
        return;
    }
    notes::RemoveNearJudgeNotes(frame, n);
    OnClick(frame, n);
    note.isJudged = true;
}

void Hold::OnHold(const NoteFrame& frame, int32_t n, HitACC acc) {
    const Note& note = frame.at(n);
    if (!note.isFake) {
        Emit(frame, note, JudgementRecord::Kind::HoldTick, acc);
    }
}

void Hold::OnHoldStart(const NoteFrame& frame, int32_t n, HitACC acc) {
    const Note& note = frame.at(n);
    if (!note.isFake) {
        Emit(frame, note, JudgementRecord::Kind::HoldTap, acc);
    }
}

bool Hold::Pressing(const Note& note, double now) {
    return note.isHold() && !note.isFake && !note.gone && note.time < now;
}

void Hold::CheckFingers(const NoteFrame& frame, int32_t n) {
    const Note& note = frame.at(n);
    const double now = frame.now;
    // A hold that has failed is left alone here; UpdateHoldJudge still carries it to its end.
    if (!Pressing(note, now) || note.missHold) {
        return;
    }
    if (note.time < now - judgement::kMissLate && !note.isHolding) {
        MissHold(frame, n);
        return;
    }
    if (!frame.paused && LetGoTooEarly(note, now) &&
        !frame.line->HasPointX(frame.DrawnX(note), frame.fingers, note.judgeArea)) {
        MissHold(frame, n);
    }
}

void Hold::MissHold(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (note.isFake) {
        return;
    }
    // Repeated calls are harmless: the record goes out once, and the flags below are merely set to
    // the same values again. Setting isJudged also keeps UpdateHoldJudge from listing the hold for
    // touch again.
    if (!note.missedNote) {
        notes::RemoveNearJudgeNotes(frame, n);
        Emit(frame, note, JudgementRecord::Kind::ComboBreak, HitACC::Miss);
        note.missedNote = true;
    }
    note.holdFirstHit = HitACC::Miss;
    note.isJudged = true;
    note.isHolding = false;
    note.missHold = true;
}

} // namespace tovi

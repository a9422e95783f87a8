/*
 * Carries a note from placement to its single grade, on the plain records of one line. UpdateNote
 * sets the height, then either ends the note as missed or hands it to its kind's rule, while
 * HitNote routes a touch to that kind. Grades go through Hit, which takes the note off the open
 * list, marks it gone and emits one record. The distance in the note must be set before
 * UpdateNote, and Hit reads the height left there for Bad and Miss.
 */
#include "gameplay/Note.hpp"

#include "engine/Error.hpp"
#include "gameplay/Click.hpp"
#include "gameplay/Hold.hpp"
#include "gameplay/NoteFrame.hpp"

#include <algorithm>
#include <charconv>

namespace tovi::notes {
namespace {

// A note that is not graded as it should be: a fault of the program, never of the chart.
class JudgementError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "JudgementError"; }
};

std::string NoteName(const Note& note) {
    char digits[32];
    // to_chars writes no terminating null, so the returned end bounds the string.
    const auto end = std::to_chars(digits, digits + sizeof digits, note.time).ptr;
    return (note.isFake ? "FakeNote - " : "Note - ") + std::string(digits, end);
}

} // namespace

float CalculateDistance(const Note& note, const NoteFrame& frame) {
    return note.speed * frame.line->GetSpeedDistance(note.time, note.speedsStarted);
}

// yOffset is not mirrored: with yOffset 1 and distance 3 the height is 4 above but -2 below.
float CalculateNotePosY(const Note& note, float distance) {
    return note.direction == Direction::Above ? note.yOffset + distance : note.yOffset - distance;
}

bool NoteOn(const Note& note, float distance, double now, float showNoteHeight) {
    if (note.isFake) {
        return true;
    }
    // The second half hides a note with negative distance until its time has passed; from then on
    // both halves hold whatever the distance.
    return (distance <= showNoteHeight || now > note.time - 1) && (distance >= 0 || note.time < now);
}

float ShownAlpha(const Note& note, double now) {
    if (!(note.time - now < 0)) {
        return note.alpha;
    }
    if (note.isFake) {
        return 0;
    }
    // Negative here, so it lowers the alpha: 0.09 s past, alpha 1 shows as 0.5 and alpha 0.5 as 0.
    const auto late = static_cast<float>(note.time - now);
    return std::max(0.0f, note.alpha + late / 0.18f);
}

void UpdateNote(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    // The frame worked out the distance when it switched the note on.
    note.posY = CalculateNotePosY(note, note.distance);
    const double lateBy = note.time - frame.now;
    if (lateBy < 0) {
        if (note.isFake) {
            note.gone = true;
            return;
        }
        // Returns before the kind's rule, which must not run on a gone note. The offset recorded
        // is the fixed 0.18 limit, so it does not vary with frame length.
        if (judgement::MissedLate(lateBy)) {
            Hit(frame, n, HitACC::Miss, static_cast<float>(judgement::kMissLate));
            return;
        }
    }
    switch (note.type) {
    case NoteType::Drag:
        Drag::OnNoteUpdate(frame, n);
        break;
    case NoteType::Flick:
        Flick::OnNoteUpdate(frame, n);
        break;
    default:
        Click::OnNoteUpdate(frame, n);
        break;
    }
}

bool OpenAt(const Note& note, double now) {
    if (note.gone || note.isFake) {
        return false;
    }
    const double d = now - note.time;
    switch (note.type) {
    case NoteType::Click:
        return judgement::ClickOpen(d, -d);
    case NoteType::Flick:
        // The 0.16 s limit applies only before the note's time: 0.17 s early is closed, 0.17 s
        // late is still open.
        return !note.caught && (d >= 0 || judgement::Abs(d) < judgement::kFlickOpen) &&
               !judgement::MissedLate(-d);
    case NoteType::Hold:
        // Opens less than 0.135 s early, yet stays open until 0.18 s late.
        return !note.isJudged && (d >= 0 || judgement::InJudgeTime(d)) &&
               !(note.time < now - judgement::kMissLate);
    default:
        return false;
    }
}

void HitNote(const NoteFrame& frame, int32_t n, Finger& finger) {
    switch (frame.at(n).type) {
    case NoteType::Hold:
        Hold::HitNote(frame, n);
        return;
    case NoteType::Flick:
        Flick::HitNote(frame, n, finger);
        return;
    case NoteType::Drag:
        // A drag never opens for touch; should one be picked, it only leaves the list.
        RemoveNearJudgeNotes(frame, n);
        return;
    default:
        Click::HitNote(frame, n);
        return;
    }
}

void Hit(const NoteFrame& frame, int32_t n, HitACC acc, float offset) {
    Note& note = frame.at(n);
    // Makes a repeated call harmless: the second grade emits nothing.
    if (note.isFake || note.gone) {
        return;
    }
    RemoveNearJudgeNotes(frame, n);
    JudgementRecord record;
    record.kind = JudgementRecord::Kind::Judged;
    record.grade = acc;
    record.type = note.type;
    // The mask keeps the index inside the four sounds.
    record.soundID = note.soundID != 0 ? note.soundID : frame.soundIDs[static_cast<size_t>(note.type) & 3];
    record.line = frame.lineIndex;
    record.note = note.index;
    record.offset = offset;
    record.effectTint = note.effectTint;
    record.time = frame.now;
    switch (acc) {
    case HitACC::Perfect:
    case HitACC::Good:
        // Shown on the line, where it was hit.
        record.place = frame.Place(frame.DrawnX(note), 0);
        break;
    case HitACC::Bad:
    case HitACC::Miss:
        record.place = frame.Place(frame.DrawnX(note), note.posY);
        break;
    default:
        // Thrown before the note is marked gone or a record emitted, though it has already left
        // the open list.
        throw JudgementError("This note \"" + NoteName(note) + "\" not judged!!! Check logic!");
    }
    note.gone = true;
    frame.log->Emit(record);
}

void AddToNearJudgeNotes(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    // The flag mirrors membership of the open list, so a note is never listed twice and no search
    // is needed.
    if (note.isFake || note.isRegistered) {
        return;
    }
    frame.open->push_back(n);
    note.isRegistered = true;
}

void RemoveNearJudgeNotes(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (!note.isRegistered) {
        return;
    }
    if (const auto it = std::find(frame.open->begin(), frame.open->end(), n); it != frame.open->end()) {
        // Keeps the order of the rest but shifts later entries down, so a caller walking this list
        // must allow for it.
        frame.open->erase(it);
    }
    note.isRegistered = false;
}

} // namespace tovi::notes

/*
 * Judges clicks, drags and flicks through a per-frame step and a step run when a touch acts on the
 * note. Clicks and flicks wait in the near-judge list until HitNote takes them out. A click is
 * scored right there, while drags and flicks are first marked caught and scored once their time
 * has passed.
 */
#include "gameplay/Click.hpp"

#include "gameplay/Finger.hpp"
#include "gameplay/NoteFrame.hpp"

namespace tovi {

void Click::OnNoteUpdate(const NoteFrame& frame, int32_t n) {
    const Note& note = frame.at(n);
    if (judgement::ClickOpen(frame.Offset(note), note.time - frame.now)) {
        notes::AddToNearJudgeNotes(frame, n);
    }
}

void Click::HitNote(const NoteFrame& frame, int32_t n) {
    notes::RemoveNearJudgeNotes(frame, n);
    const double d = frame.Offset(frame.at(n));
    notes::Hit(frame, n, judgement::JudgeClick(d), static_cast<float>(d));
}

void Drag::OnNoteUpdate(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (frame.paused) {
        return;
    }
    // Once caught, fingers no longer matter: a drag at 10.00 caught at 9.95 is hit on the first
    // frame after 10.00, even if the finger has left.
    if (note.caught) {
        if (frame.now - note.time > 0) {
            notes::Hit(frame, n, HitACC::Perfect, 0);
        }
        return;
    }
    if (judgement::DragCatches(frame.Offset(note)) &&
        frame.line->HasPointX(frame.DrawnX(note), frame.fingers, note.judgeArea)) {
        note.caught = true;
    }
}

void Drag::CatchAt(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    // Any note may be passed in; only a real, uncaught drag gets further.
    if (note.type != NoteType::Drag || note.caught || note.gone || note.isFake || frame.paused) {
        return;
    }
    if (judgement::DragCatches(frame.Offset(note)) &&
        frame.line->HasPointX(frame.DrawnX(note), frame.fingers, note.judgeArea)) {
        note.caught = true;
    }
}

void Flick::OnNoteUpdate(const NoteFrame& frame, int32_t n) {
    Note& note = frame.at(n);
    if (frame.paused) {
        return;
    }
    if (note.caught && note.time < frame.now) {
        notes::Hit(frame, n, HitACC::Perfect, 0);
        return;
    }
    if (!note.caught && judgement::FlickOpen(frame.Offset(note), note.time - frame.now)) {
        notes::AddToNearJudgeNotes(frame, n);
    }
}

void Flick::HitNote(const NoteFrame& frame, int32_t n, Finger& finger) {
    Note& note = frame.at(n);
    if (note.isFake) {
        return;
    }
    notes::RemoveNearJudgeNotes(frame, n);
    note.caught = true;
    // Emptying the history and the flag together keeps the same travel from catching a second
    // flick.
    finger.ClearOldPoss();
    finger.isNewFlick = false;
    // Caught after its time: this is already the first frame after it.
    if (note.time < frame.now) {
        notes::Hit(frame, n, HitACC::Perfect, 0);
    }
}

} // namespace tovi

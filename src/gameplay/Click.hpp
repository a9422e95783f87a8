// The rules of the three single-moment kinds.
//   Click: open for touch within 0.2 s of its time (at most 0.18 s late), graded by the tap's
//          offset.
//   Drag:  caught by any finger over it as it passes, hit Perfect just after its time; it never
//          opens for touch and never takes a finger.
//   Flick: caught by a new flick over it, hit Perfect just after its time.
#pragma once

#include <cstdint>

namespace tovi {

class Finger;
struct NoteFrame;

namespace Click {
void OnNoteUpdate(const NoteFrame& frame, int32_t n);
void HitNote(const NoteFrame& frame, int32_t n);
} // namespace Click

namespace Drag {
void OnNoteUpdate(const NoteFrame& frame, int32_t n);
// Between frames, at an event's moment: a finger over it in its window catches it (its hit
// follows on the first frame after its time).
void CatchAt(const NoteFrame& frame, int32_t n);
} // namespace Drag

namespace Flick {
void OnNoteUpdate(const NoteFrame& frame, int32_t n);
// Catches the flick and uses up the finger's flick; a flick caught after its time is hit at once.
void HitNote(const NoteFrame& frame, int32_t n, Finger& finger);
} // namespace Flick

} // namespace tovi

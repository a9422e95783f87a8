// The rules of a hold: tapped as its head reaches the line and kept under a finger to its end.
// Its body is as long as the part of the hold still to come; it shows an effect every half beat
// while held, fails when not tapped or let go too early, and reports one grade, the tap's, when
// its end passes the line.
#pragma once

#include "gameplay/NoteJudgement.hpp"

#include <cstdint>

namespace tovi {

class LineState;
struct Note;
struct NoteFrame;

namespace Hold {

// The hold's own frame step (autoplay replaces it with its own); `scrolled` is its line's
// scrolled distance to its time this frame.
void Update(const NoteFrame& frame, int32_t n, float scrolled);
// A touch that began this frame picked the hold: its tap is graded.
void HitNote(const NoteFrame& frame, int32_t n);
// While the head is short of the line, the hold sits where its head is.
void SetHoldPosition(const NoteFrame& frame, int32_t n);
void SetHoldPosition(const NoteFrame& frame, int32_t n, float scrolled);
// The body's length: the rest of the hold's area under the speed curve, times its speed.
float HoldLength(const Note& note, const NoteFrame& frame);
// Its end's distance from the line (negative beneath it).
float TailDistance(const Note& note, const LineState& line);
// Before its time, with its head beneath a line that covers it by its tail (holdsByTail): it is
// drawn from the line, as long as its part above the line, without its head.
bool CutAtLine(const NoteFrame& frame, const Note& note);
// CutAtLine with its end above the line: it shows.
bool ShownByTail(const NoteFrame& frame, const Note& note);
// Drawn when it has a length and its end is less than its visible time ahead.
bool Visible(const Note& note, float length, double now);
// An effect at the hold without a sound.
void OnHold(const NoteFrame& frame, int32_t n, HitACC acc);
// The start of the hold: an effect and the tap sound.
void OnHoldStart(const NoteFrame& frame, int32_t n, HitACC acc);
// The hold fails: the combo breaks at once (the first time), the Miss comes at its end.
void MissHold(const NoteFrame& frame, int32_t n);
// The hold's finger rules at the frame's moment, between frames: a head more than 0.18 s late and
// not tapped fails, and so does one with no finger over it outside the first 0.15 s after its
// head and the last 0.18 s before its end. Asked before each event with the fingers as they
// were until it, so a span without a finger is found however short the frames around it.
void CheckFingers(const NoteFrame& frame, int32_t n);
// A real hold whose head has passed and that is not yet scored: its finger rules run.
bool Pressing(const Note& note, double now);
// Half a beat of the line's tempo in effect now, in seconds.
float HalfBeat(const LineState& line);

} // namespace Hold
} // namespace tovi

// One live note as plain data: what the chart says of it, and how far its play has come. The
// notes of a line are kept together in time order; the kinds' rules (Click.hpp, Hold.hpp) work
// on these records, and nothing of a note exists in the scene unless it is drawn.
#pragma once

#include "chart/Chart.hpp"
#include "gameplay/NoteJudgement.hpp"
#include "gameplay/ScrollDistance.hpp"

#include <cstdint>

namespace tovi {

struct Note {
    using HitACC = tovi::HitACC;
    using Direction = tovi::Direction;

    // From the chart.
    double time{0};
    double holdTime{0};
    float positionX{0};
    float speed{1};
    float size{1};
    float alpha{1};
    float visibleTime{0};
    float yOffset{0};
    // Factor on the width of its judgement area, and the colour multiplied into its picture.
    float judgeArea{1};
    Color tint{1, 1, 1, 1};
    // Its own hit sound in place of its kind's; 0: its kind's.
    int soundID{0};
    // The colour of its Perfect and Good effects.
    Color effectTint{1, 1, 1, 1};
    NoteType type{NoteType::Click};
    Direction direction{Direction::Above};
    bool isFake{false};
    // Another note of the chart lies within 0.001 s: drawn with the highlight picture.
    bool highlight{false};
    // Place in the chart's order (every line's notes above, then below, line after line).
    int32_t index{0};
    // Speed events of its line that start at or before its time.
    uint32_t speedsStarted{0};
    // A hold's place among them.
    ScrollDistance::HoldSpan holdSpan;

    // Place among its line's notes in the chart, which is also its drawing order.
    int32_t order{0};
    // The last frame that looked at the note; beside `gone` and `order`, which the same search
    // reads.
    uint32_t stamp{0};
    // Judged (or, for a fake note, past): the note takes no further part.
    bool gone{false};
    // Switched on by the activation rule this frame.
    bool on{false};
    // In its line's list of notes open for touch.
    bool isRegistered{false};
    // A drag with a finger over it in its window, a flick caught by a new flick.
    bool caught{false};
    // Holds.
    bool isHolding{false};
    bool missHold{false};
    bool missedNote{false};
    // The head is decided (tapped or failed): the hold no longer opens for touch.
    bool isJudged{false};
    // Autoplay carries the hold; its own rules no longer run.
    bool carried{false};
    // The hold has a place of its own (set while its head was short of the line).
    bool placed{false};
    // The hold's head has passed the line and is no longer drawn.
    bool headHidden{false};
    HitACC holdFirstHit{HitACC::Miss};
    // now - time at the tap.
    float hitOffset{0};
    float holdEffectTimer{0};
    // Line-local height the note was last placed at.
    float posY{0};
    // Its distance (speed x scrolled distance) in the frame that last looked at it.
    float distance{0};

    bool isHold() const { return type == NoteType::Hold; }
};

class Finger;
struct NoteFrame;

// The rules every kind shares. `n` is the note's place among its line's notes.
namespace notes {

// The note's distance: its speed times its line's scrolled distance to its time.
float CalculateDistance(const Note& note, const NoteFrame& frame);
// Its height over the line: yOffset + distance above, yOffset - distance below.
float CalculateNotePosY(const Note& note, float distance);
// The activation rule: a real note is on within the show height of its line (and not behind
// it) or less than a second from its time, and always once its time has passed; a fake note is
// always on.
bool NoteOn(const Note& note, float distance, double now, float showNoteHeight);

// The frame step of a click, drag or flick: place, miss, then the kind's own rule.
void UpdateNote(const NoteFrame& frame, int32_t n);
// The single exit of a judged note: the grade is recorded (with its effect and sound), the note
// goes. A note is judged once; a fake note never.
void Hit(const NoteFrame& frame, int32_t n, HitACC acc, float offset);
// A touch that began at the frame's moment picked the note.
void HitNote(const NoteFrame& frame, int32_t n, Finger& finger);
// Open for touch at `now`: a click, a flick not yet caught or a hold whose head is not yet
// decided, inside its window then. The windows the frame's rules open and miss by, asked at any
// moment: a flick stays open from its opening until it is missed, a hold until it is tapped or
// fails. Drags and fake notes never open.
bool OpenAt(const Note& note, double now);

void AddToNearJudgeNotes(const NoteFrame& frame, int32_t n);
void RemoveNearJudgeNotes(const NoteFrame& frame, int32_t n);
// Where the note is drawn: white with its alpha until its time, then fading to nothing over
// 0.18 s; a fake note is gone once its time has passed.
float ShownAlpha(const Note& note, double now);

} // namespace notes
} // namespace tovi

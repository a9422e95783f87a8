// The play core: the play state, the lines, the note store, touch judgement, autoplay and the
// clock, stepped once a frame in one place. A frame, in order:
//   in:  the DSP time (read once), the frame's scaled duration, the screen factors, where the
//        play area and the view are in the world, the frame's touches;
//   1. the clock steps (while running) and the frame's game time is taken;
//   2. every line evaluates its events at that time, once; then the lines with a parent take
//      its frame, parents before their children; then every line is placed;
//   3. the fingers down are projected onto the lines where they moved to (keys held as fingers
//      where they rest); then the frame's events, live ones mapped from the event clock onto game
//      time and scripted ones due by now, are taken in time order, each judged at its own game
//      time: holds look at the fingers as they were until it, its finger moves, drags under the
//      fingers are caught, a touch that goes down hits the notes open then that it is over (a
//      key is put on the earliest of them first), a new flick catches a flick (not under
//      autoplay; not while paused, when the fingers only follow their touches);
//   4. autoplay hits the notes whose time has passed;
//   5. the notes that can be judged or missed open and close their windows, move and miss at the
//      frame's time; holds and drags look at the fingers down now;
//   out: the frame's judgement records (each applied to the play state as it was made) and, when
//        asked for (a frame that is drawn), the notes to draw with their places: the notes that
//        only move (more than a second ahead) are placed then, so a headless play never looks at
//        them.
// It knows nothing of sounds, effects, panels or scenes.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Matrix.hpp"
#include "gameplay/AutoPlay.hpp"
#include "gameplay/JudgeControl.hpp"
#include "gameplay/JudgementRecord.hpp"
#include "gameplay/KeyFingers.hpp"
#include "gameplay/LineState.hpp"
#include "gameplay/NoteFrame.hpp"
#include "gameplay/NoteStore.hpp"
#include "gameplay/PlayConfig.hpp"
#include "gameplay/PlayInput.hpp"
#include "gameplay/PlayStatus.hpp"
#include "gameplay/ProgressControl.hpp"

#include <array>
#include <span>
#include <vector>

namespace tovi {

struct FieldSettings {
    // "NoteSize"; notes are scaled by it plus 0.17901234 x the screen factor.
    float noteSize{0.055f};
    // "ShowNoteHeight": real notes further from their line than this stay off.
    float showNoteHeight{50};
    bool autoPlay{false};
    // Key events are fingers (keyboard play); otherwise they are passed over.
    bool keysAreFingers{true};
    // Hit sound of each note kind, by NoteType.
    std::array<int, 4> noteSoundID{};
    // How far a note picture reaches from its place at scale 1 (half its diagonal), world units:
    // notes further off screen than this are not looked at.
    float pictureReach{2};
    // Per line, the hit sound of each of its note styles (0: the note kind's).
    std::vector<std::vector<int>> styleSounds;
    // On a line that covers the notes beneath it, a hold's tail decides whether it is covered
    // instead of its head: with its head beneath and its tail above, its part above the line
    // shows.
    bool holdPartialCover{false};
};

struct FrameInput {
    double dspTime{0};
    float deltaTime{0};
    float screenDelta{1};
    float holdLengthFactor{1};
    // The play area's root in the world.
    AffineMatrix rootWorld;
    // The corners of what the camera sees, in the world.
    std::array<Vector2, 4> view{};
    // Live input in the order it happened, its times on the event clock, and the event clock
    // when the frame took it.
    std::span<const PlayInputEvent> events;
    double eventTime{0};
    // Input in game time (a touch script, a replay), in time order, from the first event not yet
    // taken: the frame takes those due by its game time (scriptedTaken() says how many).
    std::span<const PlayInputEvent> scripted;
    // How far ahead of the DSP time now a change on the DSP clock is scheduled, so that the mixer
    // has not passed it when it comes.
    double scheduleLead{0};
};

// An event the frame took at its game time: as it came (a key as a key), as the touch it became,
// with its finger's slot (-1: it found none); `judged` when the play was running (not paused,
// not waiting).
struct TakenEvent {
    PlayInputEvent event;
    PlayInputEvent touch;
    int slot{-1};
    bool judged{false};
};

// A note to draw this frame and its place on its line (line-local).
struct ShownNote {
    int32_t line{0};
    NoteType type{NoteType::Click};
    bool highlight{false};
    Vector3 position;
    float rotation{0};
    Vector3 scale;
    // The picture's slant in its line's frame: x moves by skew x the height above the note's
    // place (0 for holds).
    float skew{0};
    // Of the note's picture; for a hold, of its body and end.
    float alpha{1};
    // Multiplied into the note's picture.
    Color tint{1, 1, 1, 1};
    // A hold's body length; its head is drawn while it is short of the line.
    float length{0};
    bool head{false};
    // A hold tapped and kept under a finger (or by autoplay), not failed.
    bool holding{false};
};

class PlayField {
public:
    static constexpr float kNoteSizeOffset = PlayConfig::kNoteSizeOffset;

    PlayField() = default;
    // The judgement log refers to the state it applies records to.
    PlayField(const PlayField&) = delete;
    PlayField& operator=(const PlayField&) = delete;

    // One line state per chart line (made with its template's look) and every note of the chart.
    void Build(const Chart& chart, std::span<const LineLook> looks, const FieldSettings& settings);

    void Step(const FrameInput& input);
    // The notes before `time` take no part (NoteStore::PassOver); the score counts the rest.
    void PassOver(double time) { state_.realNotes -= store_.PassOver(time); }

    PlayStatus& state() { return state_; }
    const PlayStatus& state() const { return state_; }
    std::span<LineState> lines() { return lines_; }
    std::span<const LineState> lines() const { return lines_; }
    NoteStore& store() { return store_; }
    ProgressControl& progressControl() { return clock_; }
    const ProgressControl& progressControl() const { return clock_; }
    JudgeControl& judgeControl() { return judge_; }
    const JudgeControl& judgeControl() const { return judge_; }
    AutoPlay& autoPlay() { return autoPlay_; }
    const KeyFingers& keyFingers() const { return keys_; }
    const FieldSettings& settings() const { return settings_; }

    // This frame's records, in the order they were made.
    std::span<const JudgementRecord> judgements() const { return log_.records(); }
    // This frame's events, in the order they were taken, and how many of the scripted ones it took.
    std::span<const TakenEvent> takenEvents() const { return taken_; }
    size_t scriptedTaken() const { return scriptedTaken_; }
    // This frame's notes to draw, line by line in their lines' drawing order. Listed the first
    // time a frame asks: notes that only move are looked at only when the frame is drawn.
    std::span<const ShownNote> shownNotes();
    // noteSize + NoteSizeOffset of this frame.
    float noteScale() const { return noteScale_; }

private:
    // The frame's events, live and scripted, in time order; judged unless `judging` is false.
    void TakeEvents(const FrameInput& input, double previous, double now, bool judging);
    void Take(const PlayInputEvent& event, bool judging);
    // The moment the notes are asked at, and the fingers down then: on every line, or on the
    // lines the events reach.
    void SetMoment(double now);
    void SetEventMoment(double now);
    // The notes each line's events can reach this frame.
    void FindNear(double previous, double now);
    void CheckHolds();
    void CatchDrags();
    void UpdateNotes();
    // The frame step of a note that is looked at, as it comes on; false once it is off or gone.
    bool UpdateNote(const NoteFrame& frame, int32_t n);
    void ListShown();
    // Lists the note to draw this frame, if it is to be seen.
    void Show(const NoteFrame& frame, size_t line, int32_t n);

    FieldSettings settings_;
    PlayStatus state_;
    JudgementLog log_{state_};
    std::vector<LineState> lines_;
    // The lines with a parent, parents before their children.
    struct Follow {
        size_t child;
        size_t parent;
    };
    std::vector<Follow> follows_;
    NoteStore store_;
    ProgressControl clock_;
    JudgeControl judge_;
    KeyFingers keys_;
    std::vector<TakenEvent> taken_;
    size_t scriptedTaken_{0};
    // Real holds whose heads have passed, as the last frame left them: their finger rules run
    // between frames too.
    std::vector<NoteStore::NoteRef> pressing_;
    // The lines the frame's events can reach (notes near, or a hold pressed), in line order;
    // the rest are left alone until the frame's own step.
    std::vector<uint32_t> activeLines_;
    std::vector<uint8_t> lineActive_;
    // Of those lines' near notes, the drags not yet caught and the holds whose heads are near.
    std::vector<NoteStore::NoteRef> nearDrags_;
    std::vector<NoteStore::NoteRef> nearHolds_;
    AutoPlay autoPlay_;
    std::vector<NoteFrame> frames_;
    std::vector<ShownNote> shown_;
    // shown_ is this frame's.
    bool shownListed_{true};
    // What the frame's note searches ask, and the view they look at.
    NoteStore::Query query_;
    std::array<Vector2, 4> view_{};
    float noteScale_{1};
};

} // namespace tovi

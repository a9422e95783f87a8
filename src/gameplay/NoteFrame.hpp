// What the rules of a note read and write in one frame besides the note itself: the frame's
// time and screen factors, the note's line with its notes and its open list, the fingers on it,
// and the judgement records the frame has made so far (each applied to the play state as it is
// made, in order).
#pragma once

#include "gameplay/JudgementRecord.hpp"
#include "gameplay/LineState.hpp"
#include "gameplay/Note.hpp"
#include "gameplay/PlayStatus.hpp"

#include <array>
#include <span>
#include <vector>

namespace tovi {

class JudgementLog {
public:
    explicit JudgementLog(PlayStatus& state) : state_(state) { records_.reserve(256); }

    void Emit(const JudgementRecord& record) {
        records_.push_back(record);
        ApplyJudgement(state_, record);
    }
    void Clear() { records_.clear(); }
    std::span<const JudgementRecord> records() const { return records_; }

private:
    PlayStatus& state_;
    std::vector<JudgementRecord> records_;
};

struct NoteFrame {
    // The moment the rules are asked at: the frame's game time, or an event's while the frame's
    // events are judged.
    double now{0};
    float deltaTime{0};
    bool paused{false};
    float screenDelta{1};
    // noteSize + NoteSizeOffset: the scale every note picture takes.
    float noteScale{1};
    float holdLengthFactor{1};
    // The line covers the notes beneath it, and a hold whose head is beneath shows its part
    // above the line (FieldSettings::holdPartialCover).
    bool holdsByTail{false};
    // The finger slots down now, a bit each.
    uint32_t fingers{0};
    // The notes (by place, in time order) that the frame's events can find open: [nearFrom,
    // nearTo).
    int32_t nearFrom{0};
    int32_t nearTo{0};
    // Hit-sound ids by note kind.
    std::array<int, 4> soundIDs{};
    int lineIndex{0};
    LineState* line{nullptr};
    std::span<Note> notes;
    std::vector<int32_t>* open{nullptr};
    JudgementLog* log{nullptr};

    Note& at(int32_t n) const { return notes[static_cast<size_t>(n)]; }
    // d = now - time: negative early, positive late.
    double Offset(const Note& note) const { return now - note.time; }
    // The note's place along its line, as drawn.
    float DrawnX(const Note& note) const { return note.positionX * screenDelta; }
    // A point of the line's frame in the world.
    Vector3 Place(float x, float y) const { return line->world().MultiplyPoint({x, y, 0}); }
};

} // namespace tovi

// Which notes the level controller has to look at in a frame. A note is switched on when it is
// within the show height of its line (and not behind it) or less than a second from its time,
// and stays on once its time has passed; every other note stays off. Looking at all notes every
// frame would cost as much as the chart is long, so the schedule keeps each line's notes sorted
// by their floor (how far the line scrolls before they arrive) and all notes sorted by time, and
// hands out only the notes that can be on now: the ones near the line's current floor, the ones
// within a second of now or past, and the ones whose line it cannot order.
#pragma once

#include "gameplay/ScrollDistance.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tovi {

class NoteSchedule {
public:
    struct NoteInfo {
        int line{0};
        double time{0};
        float speed{0};
        bool fake{false};
    };

    NoteSchedule() = default;
    // `lines` are the scroll distances of the notes' lines; they must outlive the schedule.
    NoteSchedule(std::vector<NoteInfo> notes, std::vector<const ScrollDistance*> lines, float showNoteHeight);

    // Appends each real note that may be on at `now` once. `alive` tells whether a note still
    // exists; judged notes are dropped from the lists they were kept in. Times only move forward.
    void Collect(double now, std::vector<int>& out, const std::function<bool(int)>& alive);

    // All notes by time (ties in chart order), for walks in time order such as autoplay's.
    std::span<const int> byTime() const { return byTime_; }
    std::span<const int> fakeNotes() const { return fakes_; }
    const NoteInfo& info(int note) const { return notes_[static_cast<size_t>(note)]; }

private:
    struct Bucket {
        // Notes of one line whose speed lies in [minSpeed, 2 x minSpeed), by floor.
        float minSpeed{0};
        std::vector<std::pair<double, int>> byFloor;
    };
    struct Line {
        std::vector<Bucket> buckets;
        // Bounds the float rounding of the line's distances: the total area of its events.
        double scale{0};
    };

    void Add(int note, std::vector<int>& out);

    std::vector<NoteInfo> notes_;
    std::vector<const ScrollDistance*> lines_;
    std::vector<Line> lineBuckets_;
    std::vector<int> byTime_;
    size_t timeCursor_{0};
    // Real notes within a second of now or past, until judged.
    std::vector<int> near_;
    // Real notes whose line has no order by floor, or whose speed is not positive.
    std::vector<int> always_;
    std::vector<int> fakes_;
    std::vector<uint32_t> stamp_;
    uint32_t frame_{0};
    float height_{0};
};

} // namespace tovi

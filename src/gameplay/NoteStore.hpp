// Every note of the play, kept per line as plain records in time order, and which of them a frame
// has to look at. A frame looks at a line's notes that are within a second of their time or past
// it (they can be judged or missed), and at those that can be on screen, found by search: on a
// regular line a note's distance is its speed times the difference of two floors (how far the
// line scrolls before it arrives), so notes sorted by floor give the ones at a distance range.
// Notes the floor cannot order (on an irregular line, or with a speed that is not positive) are
// looked at every frame.
#pragma once

#include "chart/Chart.hpp"
#include "gameplay/LineState.hpp"
#include "gameplay/Note.hpp"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace tovi {

class NoteStore {
public:
    struct NoteRef {
        int32_t line{0};
        int32_t note{0};
    };

    // The screen in a line's own frame: the range of line-local heights its corners take.
    struct ScreenSpan {
        float low{0};
        float high{0};
    };

    // What a frame asks: its time, the show height above which real notes stay off, the margin a
    // note picture reaches beyond its place at scale 1, the note scale and the hold length factor.
    struct Query {
        double now{0};
        float showNoteHeight{50};
        float pictureReach{1};
        float noteScale{1};
        float holdLengthFactor{1};
    };

    // Notes of every line in time order (chart order among equal times), highlights marked.
    // `lines` are the chart's lines made into states; they must outlive the store.
    // `styleSounds`: per line, the hit sound of each note style.
    void Build(const Chart& chart, std::span<const LineState> lines,
               std::span<const std::vector<int>> styleSounds = {});

    size_t lineCount() const { return lines_.size(); }
    // The notes before `time` take no part from now on: neither shown nor judged (a play that
    // begins later than the chart's start). Returns how many of them are real.
    int32_t PassOver(double time);
    std::span<Note> notes(size_t line) { return lines_[line].notes; }
    std::span<const Note> notes(size_t line) const { return lines_[line].notes; }
    Note& at(NoteRef ref) {
        return lines_[static_cast<size_t>(ref.line)].notes[static_cast<size_t>(ref.note)];
    }
    // Every note by time across lines (chart order among equal times), for walks in time order.
    std::span<const NoteRef> byTime() const { return byTime_; }
    int32_t realNotes() const { return realNotes_; }
    int32_t fakeNotes() const { return fakeNotes_; }

    // The notes of `line` this frame has to look at, once each, in drawing order. Notes that
    // are gone are dropped from the lists kept across frames. Times only move forward.
    // CollectPlayed and then CollectShown.
    std::span<const int32_t> Collect(size_t line, const Query& query, ScreenSpan screen);
    // The notes of `line` whose rules can act this frame, once each, in drawing order: those
    // within a second of their time or past it, and those the floor cannot order. A note further
    // ahead only moves; its rules act on nothing before it comes within a second. On a line where
    // that does not hold (a hold that ends before it starts, a time that is not a number) every
    // note that can be on screen is also listed.
    std::span<const int32_t> CollectPlayed(size_t line, const Query& query, ScreenSpan screen);
    // After CollectPlayed in the same frame: its notes and those of the line that can be on
    // screen besides, once each, in drawing order.
    std::span<const int32_t> CollectShown(size_t line, const Query& query, ScreenSpan screen);
    // The note was listed by this frame's CollectPlayed.
    bool Played(size_t line, int32_t note) const {
        return lines_[line].notes[static_cast<size_t>(note)].stamp == lines_[line].played;
    }
    // A note CollectShown listed besides was looked at this frame.
    void MarkShown(size_t line, int32_t note) {
        lines_[line].notes[static_cast<size_t>(note)].stamp = lines_[line].shown;
    }
    // CollectPlayed needs the screen for the line.
    bool PlaysWindow(size_t line) const { return lines_[line].playsWindow; }

    // Notes of the line open for touch, in the order they opened.
    std::vector<int32_t>& open(size_t line) { return lines_[line].open; }

private:
    // A note of a bucket by its floor, with its drawing order, so that a search that only lists
    // notes reads no note.
    struct FloorEntry {
        double floor{0};
        int32_t note{0};
        int32_t order{0};
        friend bool operator<(const FloorEntry& a, const FloorEntry& b) {
            return a.floor != b.floor ? a.floor < b.floor : a.note < b.note;
        }
    };
    struct Bucket {
        // Notes of one side and kind whose speed lies in [minSpeed, 2 x minSpeed), by floor.
        float minSpeed{0};
        bool fake{false};
        Direction direction{Direction::Above};
        // Over its notes: the largest size and hold body (at a length factor of 1), and the
        // range of height offsets.
        float maxSize{0};
        float maxHold{0};
        float minYOffset{0};
        float maxYOffset{0};
        std::vector<FloorEntry> byFloor;
        // Where the last frame's window began.
        size_t hint{0};
    };
    struct Line {
        const LineState* state{nullptr};
        std::vector<Note> notes;
        std::vector<Bucket> buckets;
        // Bounds the float rounding of the line's distances: the total area of its events.
        double scale{0};
        // Notes the floor cannot order.
        std::vector<int32_t> always;
        // Notes within a second of their time or past it, until gone.
        std::vector<int32_t> live;
        size_t timeCursor{0};
        std::vector<int32_t> open;
        std::vector<int32_t> frame;
        // The frame's notes as drawing order above note, sorted.
        std::vector<uint64_t> keys;
        // The time of the next note to go live.
        double nextLive{-std::numeric_limits<double>::infinity()};
        // Every note that can be on screen is played (see CollectPlayed).
        bool playsWindow{false};
        // The stamps of this frame's played and shown notes.
        uint32_t played{0};
        uint32_t shown{0};
    };

    // Lists the note to play this frame, once, unless it is gone.
    void Look(Line& line, int32_t note);
    // Played: each note is looked at and listed to play; else the notes not listed to play are
    // added to the line's sorted keys without being read.
    void CollectWindows(Line& line, const Query& query, ScreenSpan screen, bool played);
    void SortFrame(Line& line);
    void CollectWindow(Line& line, Bucket& bucket, const Query& query, ScreenSpan screen, double floorNow,
                       bool played);

    std::vector<Line> lines_;
    std::vector<NoteRef> byTime_;
    int32_t realNotes_{0};
    int32_t fakeNotes_{0};
    uint32_t frame_{0};
};

} // namespace tovi

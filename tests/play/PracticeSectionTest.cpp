// What a practice makes of a chart and of the start of a play: the notes of its section, when it
// is over, where the music and the chart clock start, and the speeds it takes.
#include "play/PracticeSection.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tovi {
namespace {

NoteData Note(double time, double hold = 0, bool fake = false) {
    NoteData note;
    note.time = time;
    note.holdTime = hold;
    note.type = hold > 0 ? NoteType::Hold : NoteType::Click;
    note.isFake = fake;
    return note;
}

// Two lines; notes at 1, 2, 2.5 (a hold to 4), 3 (fake) and 5 s.
Chart TwoLines() {
    Chart chart;
    JudgeLineSet first;
    first.notesAbove = {Note(1), Note(2.5, 1.5), Note(5)};
    JudgeLineSet second;
    second.notesAbove = {Note(3, 0, true)};
    second.notesBelow = {Note(2)};
    chart.judgeLineList = {first, second};
    chart.numOfNotes = 5;
    return chart;
}

TEST(PracticeSection, KeepsTheNotesOfTheSectionAndEndsAfterItsLastHold) {
    struct Case {
        double from;
        std::optional<double> to;
        int notes;
        double end;
    };
    const Case cases[] = {
        {0, std::nullopt, 5, 9.9}, // the whole chart, to the music's end
        {2, 3, 3, 4.0},            // both ends kept; the hold from 2.5 runs to 4
        {2.01, 3, 2, 4.0},         // the note at 2 s is before it
        {3.5, 4.5, 0, 4.5},        // a hold that began before is not the section's
        {5, std::nullopt, 1, 9.9},
        {6, 30, 0, 9.9}, // never past the music
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        PracticeOptions options;
        options.from = c.from;
        options.to = c.to;
        const auto section = PracticeChart(TwoLines(), options);
        int count = 0;
        for (const JudgeLineSet& line : section->judgeLineList) {
            for (const auto* notes : {&line.notesAbove, &line.notesBelow}) {
                for (const NoteData& note : *notes) {
                    EXPECT_GE(note.time, c.from);
                    ++count;
                }
            }
        }
        EXPECT_EQ(count, c.notes);
        EXPECT_EQ(section->numOfNotes, c.notes);
        EXPECT_EQ(section->judgeLineList.size(), 2u);
        EXPECT_DOUBLE_EQ(PracticeEnd(*section, options, 9.9), c.end);
    }
}

TEST(PracticeSection, TheMusicStartsFromTheSectionsPlaceOrLaterFromItsBeginning) {
    struct Case {
        double from;
        double musicOffset; // game time = music time + this
        double speed;
        PracticeStart start;
    };
    // Asked at DSP time 10 with a lead of 0.1 s: the chart clock always starts at 10.1.
    const Case cases[] = {
        {20, 0, 1, {20, 10.1, 10.1}},
        {20, 0.25, 0.5, {19.75, 10.1, 10.1}},
        {20, -0.25, 2, {20.25, 10.1, 10.1}},
        // The section starts 0.5 game seconds before the music: 1 s of DSP time at 0.5x.
        {0, 0.5, 0.5, {0, 11.1, 10.1}},
        {0.25, 0.5, 2, {0, 10.225, 10.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        PracticeOptions options;
        options.from = c.from;
        options.speed = c.speed;
        const PracticeStart start = PlanPracticeStart(options, c.musicOffset, 10, 0.1);
        EXPECT_DOUBLE_EQ(start.musicTime, c.start.musicTime);
        EXPECT_NEAR(start.musicDsp, c.start.musicDsp, 1e-12);
        EXPECT_DOUBLE_EQ(start.chartDsp, c.start.chartDsp);
    }
}

TEST(PracticeSection, SpeedsGoFromHalfToTwiceInTwentiethSteps) {
    for (const double speed : {0.5, 0.55, 0.75, 1.0, 1.05, 1.95, 2.0, 0.1 * 7}) {
        EXPECT_TRUE(IsPracticeSpeed(speed)) << speed;
    }
    for (const double speed : {0.45, 0.49, 0.73, 1.01, 2.05, 3.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(IsPracticeSpeed(speed)) << speed;
    }
    EXPECT_DOUBLE_EQ(NearestPracticeSpeed(0.3), 0.5);
    EXPECT_DOUBLE_EQ(NearestPracticeSpeed(0.74), 0.75);
    EXPECT_DOUBLE_EQ(NearestPracticeSpeed(2.6), 2.0);
}

} // namespace
} // namespace tovi

// The notes' spread over the song that a time bar draws.
#include "chart/NoteDensity.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Only note times are filled in; every other field keeps its default.
Chart ChartOf(const std::vector<double>& above, const std::vector<double>& below) {
    Chart chart;
    JudgeLineSet line;
    for (const auto& [times, side] :
         {std::pair{&above, &line.notesAbove}, std::pair{&below, &line.notesBelow}}) {
        for (const double t : *times) {
            NoteData note;
            note.time = t;
            side->push_back(note);
        }
    }
    // The line is copied in here, so this must come after the loop, which writes through pointers
    // into the local one.
    chart.judgeLineList.push_back(line);
    // A line without notes must leave the shares unchanged.
    chart.judgeLineList.push_back(JudgeLineSet{});
    return chart;
}

TEST(NoteDensity, SharesOfTheFullestSpanOverTheSong) {
    struct Case {
        const char* name;
        std::vector<double> above;
        std::vector<double> below;
        double length;
        size_t bins;
        std::vector<float> shares;
    };
    // In the first case the four one-second spans hold 1, 2, 0 and 1 notes; divided by the
    // fullest, 2, they give 0.5, 1, 0, 0.5.
    const std::vector<Case> cases = {
        {"both sides count", {0, 1, 1.5}, {3.9}, 4, 4, {0.5f, 1, 0, 0.5f}},
        {"before the start and past the end fall in the ends", {-2, 4, 9}, {}, 4, 2, {0.5f, 1}},
        {"no notes", {}, {}, 10, 3, {0, 0, 0}},
        {"no spans", {1}, {}, 10, 0, {}},
        {"no length", {1}, {}, 0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares floats exactly, which works because the expected shares are only 0, 0.5 and 1.
        EXPECT_EQ(NoteDensity(ChartOf(c.above, c.below), c.length, c.bins), c.shares);
    }
}

} // namespace
} // namespace tovi

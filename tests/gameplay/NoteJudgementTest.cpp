// Grades and windows of the note kinds at their edges.
#include "gameplay/NoteJudgement.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace judgement;

struct GradeCase {
    double d;
    HitACC click;
    HitACC hold;
};

TEST(NoteJudgement, GradesAtTheWindowEdges) {
    const GradeCase cases[] = {
        {0.0, HitACC::Perfect, HitACC::Perfect},    {0.079, HitACC::Perfect, HitACC::Perfect},
        {-0.079, HitACC::Perfect, HitACC::Perfect}, {0.08, HitACC::Good, HitACC::Good},
        {-0.08, HitACC::Good, HitACC::Good},        {0.15, HitACC::Good, HitACC::Good},
        {0.179, HitACC::Good, HitACC::Good},        {-0.18, HitACC::Good, HitACC::Good},
        {-0.1801, HitACC::Bad, HitACC::Good},       {-0.19, HitACC::Bad, HitACC::Good},
        {0.19, HitACC::Good, HitACC::Good}, // late taps are Good: Bad exists only early
    };
    for (const GradeCase& c : cases) {
        EXPECT_EQ(JudgeClick(c.d), c.click) << "d " << c.d;
        EXPECT_EQ(JudgeHoldClick(c.d), c.hold) << "d " << c.d;
    }
}

TEST(NoteJudgement, OpenWindows) {
    // d, late-by (time - now = -d)
    EXPECT_TRUE(ClickOpen(-0.199, 0.199));
    EXPECT_FALSE(ClickOpen(-0.2, 0.2));
    EXPECT_TRUE(ClickOpen(0.18, -0.18));
    EXPECT_FALSE(ClickOpen(0.181, -0.181));
    EXPECT_TRUE(FlickOpen(-0.159, 0.159));
    EXPECT_FALSE(FlickOpen(-0.16, 0.16));
    EXPECT_TRUE(FlickOpen(0.14, -0.14));
    EXPECT_FALSE(FlickOpen(0.141, -0.141));
    EXPECT_TRUE(InJudgeTime(0.134));
    EXPECT_FALSE(InJudgeTime(-0.135));
    EXPECT_TRUE(DragCatches(-0.099));
    EXPECT_FALSE(DragCatches(-0.1));
    EXPECT_TRUE(DragCatches(0.119));
    EXPECT_FALSE(DragCatches(0.12));
    EXPECT_FALSE(MissedLate(-0.18));
    EXPECT_TRUE(MissedLate(-0.1801));
}

TEST(NoteJudgement, FingerReach) {
    // A finger at 6.0 on a 4:3 screen (factor 0.75): a note at 8.0 is drawn at 6.0, one at 5.2 at
    // 3.9, whose reach ends at 5.8.
    EXPECT_TRUE(NoteInJudgeArea(6.0f, 8.0f * 0.75f));
    EXPECT_FALSE(NoteInJudgeArea(6.0f, 5.2f * 0.75f));
    EXPECT_FALSE(NoteInJudgeArea(3.9f, 2.0f));
    EXPECT_TRUE(NoteInJudgeArea(3.89f, 2.0f));
}

} // namespace
} // namespace tovi

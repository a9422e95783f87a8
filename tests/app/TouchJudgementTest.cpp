// Touch judgement end to end: touch scripts on still lines, every touch on an exact frame, every
// note at an exact offset from it, and the grades read back with the frame that gave them.
#include "ExactPlay.hpp"
#include "play/LevelController.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

// A note on a whole frame that nobody hits is missed 24 frames (0.1875 s) after its time, the
// first frame more than 0.18 s late; 23 frames is 0.1797 s.
constexpr int kMissFrames = 24;

Chart OneLine(std::vector<NoteData> notes) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = std::move(notes);
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    return chart;
}

TEST(TouchJudgement, TapsAtTheWindowEdgesOfAClick) {
    // One click a second, each tapped at its own offset d = tap - note time.
    struct Case {
        double d;
        const char* grade;
    };
    const Case cases[] = {
        {-0.21, "Miss"}, // not open yet: the tap finds nothing and the note passes
        {-0.19, "Bad"},
        {-0.18, "Good early"},
        {-0.08, "Good early"},
        {-0.079, "Perfect"},
        {0, "Perfect"},
        {0.079, "Perfect"},
        {0.08, "Good late"},
        {0.15, "Good late"},
        {Frame(kMissFrames - 1), "Good late"}, // the last frame before it is missed
        {Frame(kMissFrames), "Miss"},          // 0.1875 s: missed on this frame, before the tap
    };
    std::vector<NoteData> notes;
    std::vector<TouchEvent> touches;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double tap = 1.0 + static_cast<double>(i);
        notes.push_back(MakeNote(NoteType::Click, tap - cases[i].d, 0));
        for (const TouchEvent& e : Tap(tap, 0.3f)) {
            touches.push_back(e);
        }
    }
    // Never touched: missed on the first frame more than 0.18 s late.
    const double untouched = 1.0 + static_cast<double>(std::size(cases));
    notes.push_back(MakeNote(NoteType::Click, untouched, 0));

    ExactPlay play("click-windows", OneLine(notes), untouched + 1, touches);
    play.RunToEnd();
    std::vector<std::string> grades;
    for (const Judgement& j : play.judged()) {
        grades.push_back(j.grade);
    }
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        expected.push_back(c.grade);
    }
    expected.push_back("Miss");
    EXPECT_EQ(grades, expected);
    ASSERT_EQ(play.judged().size(), expected.size());
    // Graded on the frame of the tap; missed on the first frame past 0.18 s late.
    for (size_t i = 1; i < std::size(cases); ++i) {
        EXPECT_EQ(play.judged()[i].time, 1.0 + static_cast<double>(i)) << "tap " << i;
    }
    EXPECT_EQ(play.judged().front().time, MissFrame(1.0 + 0.21)) << "the tap that came too early";
    EXPECT_EQ(play.judged().back().time, untouched + Frame(kMissFrames));
}

TEST(TouchJudgement, TapsBetweenFramesAreGradedAtTheirOwnTimeAtAnyFrameRate) {
    // One click a second, each tapped at its own offset d = tap - note time, the tap a third of a
    // frame past a frame: the grade and the offset are the tap's own, the window edges exact to a
    // fifth of a millisecond, at every frame rate.
    constexpr double e = 0.0002;
    struct Case {
        double d;
        // "" when the tap finds nothing and the note passes (a Miss at 0.18 s late).
        const char* grade;
    };
    const Case cases[] = {
        {-0.2 - e, ""},
        {-0.2 + e, "Bad"},
        {-0.18 - e, "Bad"},
        {-0.18 + e, "Good early"},
        {-0.08 - e, "Good early"},
        {-0.08 + e, "Perfect"},
        {-0.04, "Perfect"},
        {0, "Perfect"},
        {0.033, "Perfect"},
        {0.08 - e, "Perfect"},
        {0.08 + e, "Good late"},
        {0.18 - e, "Good late"},
        {0.18 + e, ""},
    };
    for (const int fps : {30, 60, 144, 240}) {
        SCOPED_TRACE(fps);
        const double frame = 1.0 / fps;
        std::vector<NoteData> notes;
        std::vector<TouchEvent> touches;
        std::vector<double> taps;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const double tap = 1.0 + static_cast<double>(i) + frame / 3;
            taps.push_back(tap);
            notes.push_back(MakeNote(NoteType::Click, tap - cases[i].d, 0));
            touches.push_back({tap, 0, "began", 0.3f});
            touches.push_back({tap + 0.05, 0, "ended", 0.3f});
        }
        ExactPlay play("taps-between-frames-" + std::to_string(fps), OneLine(notes),
                       static_cast<double>(std::size(cases)) + 2, touches, {.fps = fps, .dataDir = {}});
        play.RunToEnd();
        ASSERT_EQ(play.graded().size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Graded& g = play.graded()[i];
            SCOPED_TRACE(cases[i].d);
            if (*cases[i].grade == '\0') {
                EXPECT_EQ(g.grade, "Miss");
                EXPECT_FLOAT_EQ(g.offset, 0.18f);
                continue;
            }
            EXPECT_EQ(g.grade, cases[i].grade);
            EXPECT_NEAR(g.offset, cases[i].d, 1e-6);
            EXPECT_NEAR(g.at, taps[i], 1e-9) << "judged at the tap, not at a frame";
        }
    }
}

TEST(TouchJudgement, AFlickWhoseWholeMovementIsBetweenTwoFramesIsCaught) {
    // At 30 frames a second: down, three moves of 0.35 units and up within 12 ms, between two
    // frames, 0.135 s after a flick's time. The path is all there, so the finger has travelled
    // 0.7 units by its third move and catches the note, still open then.
    const double frame = 1.0 / 30;
    const double start = 2.0 + frame / 4;
    const std::vector<TouchEvent> touches = {
        {start, 0, "began", 0},
        {start + 0.003, 0, "moved", 0.1f},
        {start + 0.006, 0, "moved", 0.45f},
        {start + 0.009, 0, "moved", 0.8f},
        {start + 0.012, 0, "ended", 0.8f},
    };
    ExactPlay play("flick-between-frames", OneLine({MakeNote(NoteType::Flick, start + 0.009 - 0.135, 0)}), 3,
                   touches, {.fps = 30, .dataDir = {}});
    play.RunToEnd();
    ASSERT_EQ(play.graded().size(), 1u);
    EXPECT_EQ(play.graded()[0].grade, "Perfect");
}

TEST(TouchJudgement, OneTouchHitsAChordAcrossLinesWithinThreeHundredthsOfASecond) {
    // Pairs of clicks on the two lines, both under the finger; the tap comes on the frame of the
    // later one of each pair.
    Chart chart;
    JudgeLineSet low = StillLine(-3);
    JudgeLineSet high = StillLine(3);
    // 0.023 s apart: one chord.
    low.notesAbove.push_back(MakeNote(NoteType::Click, 1.0, 0));
    high.notesAbove.push_back(MakeNote(NoteType::Click, 1.0 - Frame(3), 0.5f));
    // 0.047 s apart: only the earlier is hit, the other stays open and is missed.
    low.notesAbove.push_back(MakeNote(NoteType::Click, 2.0, 0));
    high.notesAbove.push_back(MakeNote(NoteType::Click, 2.0 - Frame(6), 0.5f));
    chart.judgeLineList = {low, high};
    chart.numOfNotes = 4;
    std::vector<TouchEvent> touches = Tap(1.0, 0.2f);
    for (const TouchEvent& e : Tap(2.0, 0.2f)) {
        touches.push_back(e);
    }

    ExactPlay play("chord", chart, 3, touches);
    play.RunToEnd();
    const std::vector<Judgement> expected = {
        {1.0, "Perfect"}, {1.0, "Perfect"}, {2.0, "Perfect"}, {2.0 + Frame(kMissFrames), "Miss"}};
    EXPECT_EQ(play.judged(), expected);
}

TEST(TouchJudgement, OnlyTheFrameATouchBeginsHitsAClick) {
    const std::vector<TouchEvent> touches = {
        // Resting on the first click from before it opens until after it has gone.
        {0.5, 0, "began", 0},
        {1.5, 0, "ended", 0},
        // Sliding slowly across the second (never 0.6 units from where it was: no flick).
        {1.7, 0, "began", -1},
        {2.0 - Frame(10), 0, "moved", -0.8f},
        {2.0, 0, "moved", -0.6f},
        {2.0 + Frame(10), 0, "moved", -0.45f},
        {2.5, 0, "ended", -0.45f},
        // Two fingers coming down on the third at once: one hit, the other finds nothing.
        {3.0, 0, "began", 0},
        {3.0, 1, "began", 0.4f},
        {3.0 + Frame(1), 0, "ended", 0},
        {3.0 + Frame(1), 1, "ended", 0.4f},
    };
    ExactPlay play("held",
                   OneLine({MakeNote(NoteType::Click, 1.0, 0), MakeNote(NoteType::Click, 2.0, 0),
                            MakeNote(NoteType::Click, 3.0, 0)}),
                   4, touches);
    play.RunToEnd();
    const std::vector<Judgement> expected = {
        {1.0 + Frame(kMissFrames), "Miss"}, {2.0 + Frame(kMissFrames), "Miss"}, {3.0, "Perfect"}};
    EXPECT_EQ(play.judged(), expected);
}

TEST(TouchJudgement, AFlickNeedsMoreThanSixTenthsOfAUnitOfTravel) {
    // Flicks at 1 s, 2 s, 3 s. Travel is measured from the positions recorded in moved frames.
    const std::vector<TouchEvent> touches = {
        // 0.59 units from the point recorded in the first moved frame: no flick, the note is
        // missed.
        {1.0 - Frame(8), 0, "began", 0},
        {1.0 - Frame(7), 0, "moved", 0.05f},
        {1.0 - Frame(6), 0, "moved", 0.64f},
        {1.0 - Frame(5), 0, "ended", 0.64f},
        // Far from every recorded point: a flick that empties the history, with no flick near.
        {1.5, 0, "began", -6},
        {1.5 + Frame(1), 0, "ended", -6},
        // 0.61 units: a flick on that frame, caught, Perfect on the first frame after its time.
        {2.0 - Frame(8), 0, "began", 0},
        {2.0 - Frame(7), 0, "moved", 0.05f},
        {2.0 - Frame(6), 0, "moved", 0.66f},
        {2.0 - Frame(5), 0, "ended", 0.66f},
        // The slot remembers where it moved during an earlier touch: a new touch far from there
        // is a flick on its very first frame.
        {2.5, 0, "began", -6},
        {2.5 + Frame(1), 0, "moved", -6},
        {2.5 + Frame(2), 0, "ended", -6},
        {3.0 - Frame(4), 0, "began", 0},
        {3.0 - Frame(3), 0, "ended", 0},
    };
    ExactPlay play("flick",
                   OneLine({MakeNote(NoteType::Flick, 1.0, 0), MakeNote(NoteType::Flick, 2.0, 0),
                            MakeNote(NoteType::Flick, 3.0, 0)}),
                   4, touches);
    play.RunToEnd();
    const std::vector<Judgement> expected = {
        {1.0 + Frame(kMissFrames), "Miss"}, {2.0 + Frame(1), "Perfect"}, {3.0 + Frame(1), "Perfect"}};
    EXPECT_EQ(play.judged(), expected);
}

TEST(TouchJudgement, AHoldLetGoEarlyFailsAtOnceAndIsMissedAtItsEnd) {
    // A click to make a combo, then three holds of 1 s tapped on their heads:
    //   head      let go         end
    //    |----------x-------------|     fails when no finger is left, Miss at the end
    //    |------------------x-----|     let go in the last 0.18 s: the tap's grade at the end
    //    |------------------------|-x   kept to the end: the tap's grade
    const std::vector<TouchEvent> touches = {
        {1.0, 0, "began", 0},
        {1.0 + Frame(1), 0, "ended", 0},
        {2.0, 0, "began", 0.5f},
        {2.5, 0, "ended", 0.5f},
        {4.0 + Frame(4), 0, "began", 0.5f},
        {4.9, 0, "ended", 0.5f},
        {6.0, 0, "began", 0.5f},
        {7.5, 0, "ended", 0.5f},
    };
    ExactPlay play("hold",
                   OneLine({MakeNote(NoteType::Click, 1.0, 0), MakeNote(NoteType::Hold, 2.0, 0, 1.0),
                            MakeNote(NoteType::Hold, 4.0, 0, 1.0), MakeNote(NoteType::Hold, 6.0, 0, 1.0)}),
                   8, touches);
    double brokeAt = -1;
    play.afterFrame = [&brokeAt] {
        const LevelController* controller = LevelController::instance();
        if (brokeAt < 0 && controller != nullptr && LevelController::nowTime > 1.5 &&
            controller->field().state().combo == 0 && controller->field().state().fcap == FCAP::None) {
            brokeAt = LevelController::nowTime;
        }
    };
    play.RunToEnd();
    // It fails at the very moment the finger lets go.
    EXPECT_EQ(brokeAt, 2.5);
    const std::vector<Judgement> expected = {
        {1.0, "Perfect"}, {3.0 + Frame(1), "Miss"}, {5.0 + Frame(1), "Perfect"}, {7.0 + Frame(1), "Perfect"}};
    EXPECT_EQ(play.judged(), expected);
}

TEST(TouchJudgement, ADragIsCaughtByAFingerOverIt) {
    const std::vector<TouchEvent> touches = {
        // Resting over the first drag since long before it comes.
        {0.2, 0, "began", 1.5f},
        {1.5, 0, "ended", 1.5f},
        // Over the second only for the frame 0.047 s before its time, then gone.
        {2.0 - Frame(6), 0, "began", -1.0f},
        {2.0 - Frame(5), 0, "ended", -1.0f},
        // Resting beside the third, out of reach (more than 1.9 units away).
        {2.5, 0, "began", 2.0f},
        {3.5, 0, "ended", 2.0f},
    };
    ExactPlay play("drag",
                   OneLine({MakeNote(NoteType::Drag, 1.0, 0), MakeNote(NoteType::Drag, 2.0, 0),
                            MakeNote(NoteType::Drag, 3.0, 0)}),
                   4, touches);
    play.RunToEnd();
    const std::vector<Judgement> expected = {
        {1.0 + Frame(1), "Perfect"}, {2.0 + Frame(1), "Perfect"}, {3.0 + Frame(kMissFrames), "Miss"}};
    EXPECT_EQ(play.judged(), expected);
}

// Keeps every judgement record the play hands out, with the game time of its frame.
struct RecordLog final : JudgementListener {
    struct Entry {
        JudgementRecord record;
        double now;
    };
    std::vector<Entry> entries;
    void OnJudgement(const JudgementRecord& record, SceneObject*) override {
        entries.push_back({record, LevelController::nowTime});
    }
};

TEST(TouchJudgement, TheRecordsOfAPlayAreItsGradesWithTheirNotesOffsetsAndPlaces) {
    // Two lines; on the low one a click tapped 0.09 s late, a flick caught, a drag never
    // touched, and a hold tapped 0.1 s early and let go at once (it breaks the combo once its
    // grace of 0.15 s is over, and is missed at its end); on the high one a click tapped 0.1 s
    // early.
    Chart chart;
    JudgeLineSet low = StillLine(-3);
    JudgeLineSet high = StillLine(3);
    low.notesAbove = {MakeNote(NoteType::Click, 1.0, -2), MakeNote(NoteType::Flick, 2.0, 0),
                      MakeNote(NoteType::Drag, 3.0, 4), MakeNote(NoteType::Hold, 4.0, -1, 1.0)};
    high.notesAbove = {MakeNote(NoteType::Click, 5.0, 1)};
    chart.judgeLineList = {low, high};
    chart.numOfNotes = 5;
    std::vector<TouchEvent> touches = Tap(1.0 + Frame(12), -2);
    for (const TouchEvent& e : std::vector<TouchEvent>{{2.0 - Frame(8), 0, "began", 0},
                                                       {2.0 - Frame(7), 0, "moved", 0.05f},
                                                       {2.0 - Frame(6), 0, "moved", 0.7f},
                                                       {2.0 - Frame(5), 0, "ended", 0.7f},
                                                       {4.0 - Frame(13), 0, "began", -1},
                                                       {4.0 - Frame(12), 0, "ended", -1},
                                                       {5.0 - Frame(13), 0, "began", 1, 3},
                                                       {5.0 - Frame(12), 0, "ended", 1, 3}}) {
        touches.push_back(e);
    }
    ExactPlay play("records", chart, 7, touches);
    RecordLog log;
    while (LevelController::instance() == nullptr) {
        play.RunFrame();
    }
    LevelController::instance()->AddJudgementListener(*LevelController::instance(), log);
    play.RunToEnd();

    using Kind = JudgementRecord::Kind;
    struct Expected {
        Kind kind;
        HitACC grade;
        NoteType type;
        int line;
        int note;
        double offset;
        double now;
    };
    const Expected expected[] = {
        {Kind::Judged, HitACC::Good, NoteType::Click, 0, 0, Frame(12), 1.0 + Frame(12)},
        {Kind::Judged, HitACC::Perfect, NoteType::Flick, 0, 1, 0, 2.0 + Frame(1)},
        // A miss gives the window it fell out of.
        {Kind::Judged, HitACC::Miss, NoteType::Drag, 0, 2, 0.18, 3.0 + Frame(kMissFrames)},
        {Kind::HoldTap, HitACC::Good, NoteType::Hold, 0, 3, -Frame(13), 4.0 - Frame(13)},
        {Kind::ComboBreak, HitACC::Miss, NoteType::Hold, 0, 3, 0, 4.0 + Frame(20)},
        {Kind::Judged, HitACC::Good, NoteType::Click, 1, 4, -Frame(13), 5.0 - Frame(13)},
        {Kind::Judged, HitACC::Miss, NoteType::Hold, 0, 3, -Frame(13), 5.0 + Frame(1)},
    };
    ASSERT_EQ(log.entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const JudgementRecord& r = log.entries[i].record;
        const Expected& e = expected[i];
        EXPECT_EQ(r.kind, e.kind);
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.line, e.line);
        EXPECT_EQ(r.note, e.note);
        EXPECT_EQ(log.entries[i].now, e.now);
        EXPECT_EQ(r.grade, e.grade);
        EXPECT_FLOAT_EQ(r.offset, static_cast<float>(e.offset));
        // Hits happen on their line, under the note; a flick, drag or miss where the note was.
        EXPECT_NEAR(r.place.y, e.line == 0 ? -3 : 3, 1.5) << "on its line";
    }
    // The records are the grades the play counted, in the same order.
    std::vector<std::string> graded;
    for (const RecordLog::Entry& entry : log.entries) {
        if (entry.record.kind == Kind::Judged) {
            const bool late = entry.record.offset > 0;
            static const char* const kNames[] = {"Perfect", "Good", "Bad", "Miss"};
            const std::string name = kNames[static_cast<int>(entry.record.grade)];
            graded.push_back(name == "Good" ? (late ? "Good late" : "Good early") : name);
        }
    }
    std::vector<std::string> counted;
    for (const Judgement& j : play.judged()) {
        counted.push_back(j.grade);
    }
    EXPECT_EQ(graded, counted);
}

TEST(TouchJudgement, AutoplayLeavesTheFingersAlone) {
    // With autoplay on, a touch script changes nothing and no line learns where a finger is.
    ExactPlay play("auto-touch", OneLine({MakeNote(NoteType::Click, 1.0, 0)}), 2, Tap(1.0 - Frame(12), 3),
                   {.autoplay = true, .dataDir = {}});
    play.RunUntil(1.5);
    const LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_FALSE(controller->field().lines().empty());
    EXPECT_EQ(controller->field().judgeControl().numOfFingers, 0);
    EXPECT_EQ(controller->field().lines().front().positionX[0], 0.0f);
    play.RunToEnd();
    const std::vector<Judgement> expected = {{1.0 + Frame(1), "Perfect"}};
    EXPECT_EQ(play.judged(), expected);
}

} // namespace
TEST(TouchJudgement, AJudgeAreaWidensOrNarrowsTheReachOfANote) {
    // Taps 3 units beside each note: beyond the usual reach of 1.9, within twice it; a note at
    // half the reach is missed by a tap 1.5 units off.
    std::vector<NoteData> notes = {MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 2, 0),
                                   MakeNote(NoteType::Click, 3, 0)};
    notes[1].style = 0;
    notes[2].style = 1;
    Chart chart = OneLine(notes);
    NoteStyle wide;
    wide.judgeArea = 2;
    NoteStyle narrow;
    narrow.judgeArea = 0.5f;
    chart.judgeLineList[0].noteStyles = std::vector<NoteStyle>{wide, narrow};
    std::vector<TouchEvent> touches;
    for (const auto& [tap, x] : {std::pair{1.0, 3.0f}, std::pair{2.0, 3.0f}, std::pair{3.0, 1.5f}}) {
        for (const TouchEvent& e : Tap(tap, x)) {
            touches.push_back(e);
        }
    }
    ExactPlay play("judge-area", chart, 4, touches);
    play.RunToEnd();
    std::vector<std::string> grades;
    for (const Judgement& j : play.judged()) {
        grades.push_back(j.grade);
    }
    EXPECT_EQ(grades, (std::vector<std::string>{"Miss", "Perfect", "Miss"}));
}

} // namespace tovi

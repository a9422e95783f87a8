/*
 * Checks eased fractions on their own, then feeds small RPE chart texts through the reader and
 * inspects the lines, notes and speed steps that come out. The texts come from one helper that
 * wraps line objects in a minimal chart and go through another that reads them without a level
 * folder; the hit sound test calls the reader directly because it needs a folder. Where possible,
 * the expected values come from a second route: a bisection, a closed form, the direct evaluation,
 * or a second text read by the same reader. The tests share no state.
 */
#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"
#include "chart/ChartWriter.hpp"
#include "chart/LineParents.hpp"
#include "chart/RPEChartReader.hpp"
#include "chart/ShapedEase.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace tovi {
namespace {

// An RPE chart of one or more lines at 60 BPM, with `meta` and `line` spliced in.
std::string RPE(const std::string& version, const std::string& lines) {
    // Both arguments are pasted in unescaped: `version` becomes a bare JSON number and `lines` the
    // inside of an array, so several line objects need commas between them. At 60 BPM one beat
    // lasts one second, which lets the tests read beat numbers as seconds.
    return R"({"META":{"RPEVersion":)" + version +
           R"(,"offset":0},"BPMList":[{"bpm":60,"startTime":[0,0,1]}],)" + R"("judgeLineList":[)" + lines +
           "]}";
}

// Passes no level folder and drops the illustration the reader may report.
Chart Read(const std::string& text) {
    std::optional<std::string> illustration;
    return RPEChartReader::ReadRPEChart(text, std::nullopt, illustration);
}

// x(s) = t by bisection on the Bézier's own polynomial, independent of the player's solver.
float BezierByBisection(float x1, float y1, float x2, float y2, float t) {
    // The curve runs from 0 to 1 on both axes, so the first end point adds nothing and the last
    // adds just s cubed.
    auto coord = [](double a, double b, double s) {
        return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
    };
    double low = 0;
    double high = 1;
    // Halving finds the right s only while x(s) never falls, which holds for x1 and x2 within 0 to
    // 1. Eighty halvings go past the precision of a double, so the error left comes from rounding.
    for (int i = 0; i < 80; ++i) {
        const double mid = (low + high) / 2;
        (coord(x1, x2, mid) < t ? low : high) = mid;
    }
    return static_cast<float>(coord(y1, y2, (low + high) / 2));
}

TEST(ShapedEase, BezierMatchesAnIndependentSolve) {
    const std::array<float, 4> points{0.25f, 0.1f, 0.25f, 1.0f};
    for (const float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f}) {
        EXPECT_NEAR(BezierEase(points, t), BezierByBisection(0.25f, 0.1f, 0.25f, 1.0f, t), 1e-5f) << t;
    }
    // Straight control points give the identity.
    EXPECT_NEAR(BezierEase({0.3f, 0.3f, 0.7f, 0.7f}, 0.4f), 0.4f, 1e-5f);
}

TEST(ShapedEase, SliceRescalesThePartOfTheCurve) {
    EaseShape slice;
    slice.easingLeft = 0.5f;
    slice.easingRight = 1.0f;
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        // InQuad squares its input, so the slice from 0.5 to 1 covers values 0.25 to 1, a span of
        // 0.75. At t = 0.5, u is 0.75 and the result is (0.5625 - 0.25) / 0.75, about 0.4167.
        const float u = 0.5f + 0.5f * t;
        EXPECT_NEAR(ShapedFraction(EaseUtility::Ease::InQuad, slice, t), (u * u - 0.25f) / 0.75f, 1e-5f) << t;
    }
    // A slice that gives no change runs linearly instead of dividing by zero.
    EaseShape flat;
    flat.easingLeft = 0.3f;
    flat.easingRight = 0.3f;
    EXPECT_FLOAT_EQ(ShapedFraction(EaseUtility::Ease::InQuad, flat, 0.25f), 0.25f);
}

// A shape prepared once for its ease gives what the direct evaluation gives, bit for bit, for
// every ease, points out of bounds or not finite, and slices whole, scaled, reversed or flat.
TEST(ShapedEase, PreparedShapesGiveTheDirectFractionsExactly) {
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(15);
    std::uniform_real_distribution<float> point(-0.3f, 1.3f);
    std::uniform_real_distribution<float> end(-0.2f, 1.2f);
    const float odd[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 0,
                         1};
    for (int round = 0; round < 400; ++round) {
        // The remainder reaches kEaseCount + 1, so numbers at and past the count must also give
        // the same result both ways.
        const auto ease = static_cast<EaseUtility::Ease>(random() % (EaseUtility::kEaseCount + 2));
        EaseShape shape;
        // Every third round leaves the points unset, so the named ease is exercised as well as the
        // Bézier.
        if (round % 3 != 0) {
            std::array<float, 4> points{point(random), point(random), point(random), point(random)};
            if (round % 17 == 1) {
                // The index is 1 or 3, so only a y value is replaced; the x values stay as drawn.
                points[1 + 2 * (random() % 2)] = odd[random() % 4];
            }
            shape.bezierPoints = points;
        }
        switch (round % 4) {
        case 0:
            break; // the whole curve
        case 1:
            // One draw fills both ends, which makes the slice flat.
            shape.easingLeft = shape.easingRight = end(random);
            break;
        default:
            // Two separate draws, so left may lie beyond right and the slice runs backwards.
            shape.easingLeft = end(random);
            shape.easingRight = end(random);
        }
        const PreparedShape prepared(ease, shape);
        for (int i = 0; i <= 40; ++i) {
            // Runs from -0.1 to 1.1, so times before the start and after the end are compared too.
            const float t = static_cast<float>(i) / 40 * 1.2f - 0.1f;
            // Bits are compared because a NaN never equals itself as a float, while 0 and -0 would
            // pass as equal.
            ASSERT_EQ(std::bit_cast<uint32_t>(prepared.Fraction(t)),
                      std::bit_cast<uint32_t>(ShapedFraction(ease, shape, t)))
                << "round " << round << " t " << t;
        }
    }
}

TEST(NewerRPEFields, LineFieldsFollowTheVersion) {
    const std::string lines = R"({"father":-1},{"father":0,"rotateWithFather":1,"zOrder":3,"isCover":0,)"
                              R"("attachUI":"score","anchor":[0.5,0]})";
    const Chart newer = Read(RPE("163", lines));
    const JudgeLineSet& child = newer.judgeLineList[1];
    // A father of -1 reads as no parent, whereas 0 is a real line index, so the field has to be
    // optional.
    EXPECT_FALSE(newer.judgeLineList[0].father.has_value());
    EXPECT_EQ(child.father, 0);
    EXPECT_EQ(child.rotateWithFather, true);
    EXPECT_EQ(child.zOrder, 3);
    EXPECT_EQ(child.isCover, false);
    EXPECT_EQ(child.attachUI, AttachUI::Score);
    EXPECT_EQ(child.anchor, (std::array<float, 2>{0.5f, 0}));
    // Before 163 rotateWithFather is not read.
    EXPECT_FALSE(Read(RPE("162", lines)).judgeLineList[1].rotateWithFather.has_value());
    // A 1.4-era line with the defaults written out reads as it always did.
    const Chart old = Read(RPE("140", R"({"father":-1,"zOrder":0,"isCover":1,"bpmfactor":1.0})"));
    EXPECT_EQ(old.judgeLineList[0], Read(RPE("140", "{}")).judgeLineList[0]);
    EXPECT_FALSE(old.newerFields.has_value());
}

TEST(NewerRPEFields, BpmFactorSlowsTheLinesBeats) {
    const Chart chart = Read(RPE("163", R"({"bpmfactor":2,"notes":[{"type":1,"startTime":[1,0,1],)"
                                        R"("endTime":[1,0,1],"above":1,"speed":1,"size":1}]})"));
    // The factor divides the tempo: 60 / 2 gives 30 BPM, a beat lasts two seconds, and the note on
    // beat 1 lands at 2.0 s.
    EXPECT_DOUBLE_EQ(chart.judgeLineList[0].notesAbove[0].time, 2.0);
    EXPECT_FLOAT_EQ(chart.judgeLineList[0].bpm[0].bpm, 30.0f);
}

// Area of the steps from the ramp's start: half the area is the scrolled distance, so it is
// compared whole.
double StepArea(const std::vector<SpeedEvent>& steps, double until) {
    double area = 0;
    for (const SpeedEvent& step : steps) {
        // A step that straddles `until` counts up to it, and one that starts later adds nothing.
        const double end = std::min<double>(step.endTime, until);
        if (end > step.startTime) {
            area += (end - step.startTime) * step.value;
        }
    }
    return area;
}

TEST(NewerRPEFields, EasedSpeedFollowsTheClosedForm) {
    // InQuad (RPE 5) from 1 to 3 over 4 s: f' = 2t, k = 2 / 2 = 1, c = 1; distance = 4 (t^2 + t).
    const std::string line = R"({"eventLayers":[{"speedEvents":[{"startTime":[0,0,1],"endTime":[4,0,1],)"
                             R"("start":1,"end":3,"easingType":5}]}]})";
    const Chart chart = Read(RPE("162", line));
    for (const double seconds : {1.0, 2.0, 3.0, 4.0}) {
        const double t = seconds / 4;
        // At 2 s, t is 0.5 and the area is 4 * (0.25 + 0.5) = 3; at 4 s it is 8. The tolerance
        // leaves room for constant steps standing in for a changing speed.
        EXPECT_NEAR(StepArea(chart.judgeLineList[0].speedEvents, seconds), 4 * (t * t + t), 2e-3) << seconds;
    }
    // 170 changed the rule: read as linear, and said so.
    const Chart changed = Read(RPE("170", line));
    std::string linear = line;
    // 14 is the length of the replaced key and value, so the rest of the text is unchanged.
    linear.replace(linear.find("\"easingType\":5"), 14, "\"easingType\":1");
    EXPECT_EQ(changed.judgeLineList[0].speedEvents, Read(RPE("170", linear)).judgeLineList[0].speedEvents);
    ASSERT_TRUE(changed.unsupportedFields.has_value());
    EXPECT_NE(changed.unsupportedFields->front().find("170"), std::string::npos);
}

TEST(NewerRPEFields, BadInputIsNamed) {
    // Left open on purpose: each case adds its own last keys and closes the brackets.
    const std::string event = R"("moveXEvents":[{"startTime":[0,0,1],"endTime":[1,0,1],"start":0,"end":1,)";
    // Each pair holds a line object and a piece of the message its error must contain. The reader
    // refuses an empty slice here, although ShapedFraction itself still gives a value for one.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"eventLayers":[{)" + event + R"("bezier":1,"bezierPoints":[1.5,0,0.5,1]}]}]})", "x values"},
        {R"({"eventLayers":[{)" + event + R"("bezier":1,"bezierPoints":[0.5,0]}]}]})", "four numbers"},
        {R"({"eventLayers":[{)" + event + R"("easingLeft":0.4,"easingRight":0.4}]}]})", "slice is empty"},
        {R"({"alphaControl":[]})", "empty control list"},
        {R"({"posControl":[{"x":10,"pos":2},{"x":0,"pos":1}]})", "not in order"},
        {R"({"anchor":[0.5]})", "two numbers"},
    };
    for (const auto& [line, message] : cases) {
        try {
            Read(RPE("170", line));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << line;
        } catch (const ChartFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(NewerRPEFields, ParentProblemsAreNamed) {
    std::vector<JudgeLineSet> lines(4);
    EXPECT_FALSE(FindParentProblem(lines));
    lines[1].father = 0;
    lines[2].father = 1;
    EXPECT_FALSE(FindParentProblem(lines));
    EXPECT_EQ(ParentsFirstOrder(lines), (std::vector<size_t>{0, 1, 2, 3}));
    lines[0].father = 2;
    EXPECT_EQ(FindParentProblem(lines).value_or(""), "the parent lines form a loop: 0 -> 2 -> 1 -> 0");
    // Overwriting the same father also breaks the loop, so the index past the four lines is the
    // one problem left.
    lines[0].father = 9;
    EXPECT_NE(FindParentProblem(lines).value_or("").find("parent line 9"), std::string::npos);
    std::vector<JudgeLineSet> reversed(3);
    reversed[0].father = 1;
    reversed[1].father = 2;
    EXPECT_EQ(ParentsFirstOrder(reversed), (std::vector<size_t>{2, 1, 0}));
}

TEST(NewerRPEFields, OwnFormatKeepsEveryNewField) {
    const std::string lines =
        R"({"father":-1,"eventLayers":[{"moveXEvents":[{"startTime":[0,0,1],"endTime":[1,0,1],"start":0,)"
        R"("end":1,"bezier":1,"bezierPoints":[0.2,0.1,0.8,0.9],"easingLeft":0.1,"easingRight":0.9}]}],)"
        R"("alphaControl":[{"x":0,"alpha":1,"easing":1},{"x":100,"alpha":0,"easing":2}],)"
        R"("notes":[{"type":1,"startTime":[1,0,1],"endTime":[1,0,1],"above":1,"speed":1,"size":1,)"
        R"("judgeArea":2,"tint":[255,0,0],"tintHitEffects":[0,255,0]}]},{"father":0,"zOrder":2,"isGif":1})";
    const Chart chart = Read(RPE("170", lines));
    // Without these two checks the round trip could pass with shapes and styles missing from both
    // charts.
    ASSERT_TRUE(chart.judgeLineList[0].easeShapes.has_value());
    ASSERT_TRUE(chart.judgeLineList[0].noteStyles.has_value());
    const Chart back = ChartReader::ReadChart(ChartWriter::WriteChart(chart));
    EXPECT_EQ(back, chart);
    // Without the new fields the written text has none of their keys.
    const std::string plain = ChartWriter::WriteChart(Read(RPE("140", "{}")));
    for (const char* key : {"father", "shape", "style", "zOrder", "newerFields"}) {
        // The search covers the whole text, so a name inside a longer key or a value would fail
        // too.
        EXPECT_EQ(plain.find(key), std::string::npos) << key;
    }
}

TEST(NewerRPEFields, HitSoundsAreFilesOfTheLevelFolderOnly) {
    // Each note's own sound, found in the level folder; one that climbs out keeps the usual sound.
    const struct {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {{"tap.wav", "/levels/song/tap.wav"},
                 {"sounds/kick.ogg", "/levels/song/sounds/kick.ogg"},
                 {"../other/tap.wav", std::nullopt},
                 {"/etc/passwd", std::nullopt}};
    std::string notes;
    for (const auto& c : cases) {
        // All notes share one start time, and the checks below rely on them keeping the order of
        // the cases.
        notes +=
            std::string(notes.empty() ? "" : ",") +
            R"({"type":1,"startTime":[1,0,1],"endTime":[1,0,1],"above":1,"speed":1,"size":1,"hitsound":")" +
            c.name + R"("})";
    }
    std::optional<std::string> illustration;
    const Chart chart = RPEChartReader::ReadRPEChart(RPE("170", R"({"notes":[)" + notes + "]}"),
                                                     "/levels/song", illustration);
    const JudgeLineSet& line = chart.judgeLineList.at(0);
    // Must stop the test on a mismatch, since the loop indexes the notes by case.
    ASSERT_EQ(line.notesAbove.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const NoteData& note = line.notesAbove[i];
        std::optional<std::string> path;
        if (note.style && line.noteStyles) {
            // A note holds an index into its line's style list, not the sound itself. A note
            // without a style leaves `path` empty, which counts the same as a style that has no
            // sound.
            path = line.noteStyles->at(static_cast<size_t>(*note.style)).hitsound;
        }
        EXPECT_EQ(path, cases[i].path) << cases[i].name;
    }
}

} // namespace
} // namespace tovi

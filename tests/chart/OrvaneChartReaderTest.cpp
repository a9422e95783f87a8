// The Orvane reader: unit conversions, hold speeds, note numbering, move values by version.
#include "chart/OrvaneChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "engine/Files.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// TOVI_FIXTURES is wrapped in std::string so that + joins text instead of adding to a pointer;
// name is a bare file name inside that folder.
Chart ReadFixture(const std::string& name) {
    return OrvaneChartReader::ReadOrvaneChart(ReadAllText(std::string(TOVI_FIXTURES) + "/" + name));
}

// One line at 120 bpm holding `notes` above it and `extra` line fields.
std::string OneLine(const std::string& notes, const std::string& extra = "") {
    // Plain splicing, so the caller supplies the punctuation: notes is a comma-separated run of
    // objects without a trailing comma, and extra has to begin with its own comma because it
    // follows the closing bracket of notesAbove.
    return R"({"formatVersion":3,"judgeLineList":[{"bpm":120,"notesAbove":[)" + notes + "]" + extra + "}]}";
}

// File times count 1/32 of a beat, so seconds are 60 / bpm * t * 0.03125: 64 units make 1 s at 120
// bpm, and 32 units do at 60 bpm.
TEST(OrvaneChartReader, ConvertsTimesAndNotes) {
    const Chart chart = ReadFixture("orvane_v3.json");
    EXPECT_EQ(chart.chartVersion, "Orvane.v3");
    EXPECT_EQ(chart.offset, -0.125f);
    EXPECT_EQ(chart.numOfNotes, 5);
    ASSERT_EQ(chart.judgeLineList.size(), 2u);
    const JudgeLineSet& line = chart.judgeLineList[0];
    EXPECT_EQ(line.bpm, (std::vector<BpmGroup>{{120, 0, 0}}));

    const NoteData& tap = line.notesAbove[0];
    EXPECT_EQ(tap.type, NoteType::Click);
    EXPECT_EQ(tap.time, 1.0);
    EXPECT_EQ(tap.positionX, -2.5f);
    EXPECT_EQ(tap.speed, 18.0f) << "a tap's speed ignores the line speed";
    EXPECT_EQ(tap.size, 1.0f);
    EXPECT_EQ(tap.alpha, 1.0f);
    EXPECT_EQ(tap.visibleTime, 999999.0f);
    EXPECT_FALSE(tap.isFake);

    const NoteData& hold = line.notesAbove[1];
    EXPECT_EQ(hold.type, NoteType::Hold);
    EXPECT_EQ(hold.time, 0.5);
    EXPECT_EQ(hold.holdTime, 0.5);
    // A hold's speed is 12 divided by the line speed at its middle. This one starts at unit 32
    // (0.5 s) and lasts 32, so its middle is 32 + 32 / 2 = 48. The first event covers units 0 to
    // 64 with speed 2, which gives 12 / 2 = 6.
    EXPECT_EQ(hold.speed, 6.0f) << "middle at 48 lies inside the speed-2 event";
    // The below hold's middle is 64, exactly on the boundary of both speed events.
    EXPECT_EQ(line.notesBelow[0].speed, 12.0f);

    // The two events meet at 1 s, unit 64, and an event does not contain its own edge. The below
    // hold therefore found no line speed and got the plain 12.
    ASSERT_EQ(line.speedEvents.size(), 2u);
    EXPECT_EQ(line.speedEvents[0], (SpeedEvent{0, 1, 2}));
    EXPECT_EQ(line.speedEvents[1], (SpeedEvent{1, 1024, 1})) << "event times are capped at 1024 s";

    const JudgeLineSet& second = chart.judgeLineList[1];
    EXPECT_EQ(second.notesAbove[0].time, 1.0) << "60 bpm";
    EXPECT_EQ(second.notesAbove[1].type, NoteType::Click) << "unknown type 5";
    // 100000 units at 60 bpm: 100000 * 0.03125 = 3125 s, well past the 1024 s at which event times
    // stop.
    EXPECT_EQ(second.notesAbove[1].time, 3125.0) << "note times are not capped";
}

// The index runs on through the whole chart: a line's notes above, then its notes below, then the
// next line. Starting again at 0 for a new line would give two notes the same number.
TEST(OrvaneChartReader, NumbersNotesAcrossLines) {
    const Chart chart = ReadFixture("orvane_v3.json");
    const auto& first = chart.judgeLineList[0];
    const auto& second = chart.judgeLineList[1];
    EXPECT_EQ(first.notesAbove[0].index, 0);
    EXPECT_EQ(first.notesAbove[1].index, 1);
    EXPECT_EQ(first.notesBelow[0].index, 2);
    EXPECT_EQ(second.notesAbove[0].index, 3);
    EXPECT_EQ(second.notesAbove[1].index, 4);
}

TEST(OrvaneChartReader, OneLayerOfEachEventKind) {
    const JudgeLineSet line = ReadFixture("orvane_v3.json").judgeLineList[0];
    ASSERT_EQ(line.moveXEvents.size(), 1u);
    ASSERT_EQ(line.moveYEvents.size(), 1u);
    ASSERT_EQ(line.rotateEvents.size(), 1u);
    ASSERT_EQ(line.alphaEvents.size(), 1u);
    // ValueSet takes start time, end time, start value, end value and, where given, the ease.
    EXPECT_EQ(line.moveXEvents[0][0], ValueSet(0, 0.5f, 0, 9));
    EXPECT_EQ(line.moveYEvents[0][0], ValueSet(0, 0.5f, 0, 5));
    EXPECT_EQ(line.rotateEvents[0][0], ValueSet(0, 0.5f, 0, 90, Ease::InCubic));
    EXPECT_EQ(line.rotateEvents[0][1].ease, Ease::Linear) << "no ease key";
    // -999999 units come to about -15625 s. The limit of 1024 s works on the upper side, so a far
    // negative start stays as it is.
    EXPECT_EQ(line.alphaEvents[0][0].startTime, 60.0f / 120 * -999999.0f * 0.03125f) << "no cap below";
    EXPECT_EQ(line.alphaEvents[0][1], ValueSet(0, 1024, 1, 1));
    // A line without events still has its one (empty) layer per kind.
    EXPECT_EQ(ReadFixture("orvane_v3.json").judgeLineList[1].moveXEvents.size(), 1u);
}

TEST(OrvaneChartReader, MoveValuesByVersion) {
    const JudgeLineSet v1 = ReadFixture("orvane_v1.json").judgeLineList[0];
    EXPECT_EQ(v1.moveXEvents[0][0], ValueSet(0, 0.2f, 0, 8));
    EXPECT_EQ(v1.moveYEvents[0][0], ValueSet(0, 0.2f, 0, 5)) << "the file's start2 / end2 are not used";

    // Four different values, so that a swapped axis or a swapped start and end would show. The
    // text begins with a comma because it is spliced in right after the bpm value.
    const std::string event =
        R"(,"judgeLineMoveEvents":[{"startTime":0,"endTime":0,"start":0.25,"end":3,"start2":0.75,"end2":4}])";
    const std::string v2 = R"({"formatVersion":2,"judgeLineList":[{"bpm":120)" + event + "}]}";
    const JudgeLineSet line = OrvaneChartReader::ReadOrvaneChart(v2).judgeLineList[0];
    EXPECT_EQ(line.moveXEvents[0][0], ValueSet(0, 0, 0.25f, 3)) << "other versions pass through";
    EXPECT_EQ(line.moveYEvents[0][0], ValueSet(0, 0, 0.75f, 4));
}

// 0.5 * 64.5 * 0.03125 is 1.0078125 s; reading the time as a whole number would give 64 units and
// exactly 1 s.
TEST(OrvaneChartReader, FractionalNoteTimeIsKept) {
    const Chart chart = OrvaneChartReader::ReadOrvaneChart(OneLine(R"({"type":1,"time":64.5,"speed":1})"));
    EXPECT_EQ(chart.judgeLineList[0].notesAbove[0].time, static_cast<float>(0.5f * 64.5f * 0.03125f));
}

// Messages are matched as a part of the text and name the JSON path of the offending value. The
// tempo of 0 needs a note beside it to fail, because it is reported when a time has to be
// converted.
TEST(OrvaneChartReader, Failures) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "not valid JSON"},
        {R"({"judgeLineList":[{"bpm":"fast"}]})", "judgeLineList[0].bpm: expected a number"},
        {R"({"judgeLineList":[{"bpm":120,"notesAbove":[{"time":[1]}]}]})",
         "judgeLineList[0].notesAbove[0].time: expected a number"},
        {R"({"judgeLineList":[{"bpm":0,"notesAbove":[{"type":1,"time":1}]}]})",
         "judgeLineList[0].bpm: a tempo of 0"},
    };
    for (const auto& c : cases) {
        try {
            OrvaneChartReader::ReadOrvaneChart(c.text);
            // Without this a read that succeeds would pass the test unnoticed.
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ChartFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A bare line with tempo 0 converts nothing and is kept.
    EXPECT_NO_THROW(OrvaneChartReader::ReadOrvaneChart(R"({"judgeLineList":[{"bpm":0}]})"));
}

// Time 7 lies in both {0, 10} and {5, 15}, and the later entry wins with 2. Times 0, 15 and 20 sit
// on edges and 17 in a gap; these return 0, which callers must take as "no event" before they
// divide.
TEST(OrvaneChartReader, JudgelineSpeedIsTheLastStrictlyContainingEvent) {
    const std::vector<SpeedEvent> events = {{0, 10, 1}, {5, 15, 2}, {20, 30, 3}};
    const struct {
        float time;
        float speed;
    } cases[] = {{2, 1}, {7, 2}, {12, 2}, {0, 0}, {15, 0}, {17, 0}, {20, 0}, {25, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(OrvaneChartReader::GetJudgelineSpeed(c.time, events), c.speed) << c.time;
    }
}

// The reader answers every hold at once; it must agree with the one-by-one lookup, overlapping
// and out-of-order events included.
TEST(OrvaneChartReader, HoldSpeedsAgreeWithTheLookup) {
    // The fourth event starts before the second and overlaps it, so position in the list and order
    // in time disagree.
    const std::string speeds =
        R"(,"speedEvents":[{"startTime":0,"endTime":40,"value":2},{"startTime":10,"endTime":20,"value":4},
        {"startTime":30,"endTime":90,"value":8},{"startTime":5,"endTime":12,"value":16}])";
    std::string notes;
    for (int t = 0; t < 100; t += 3) {
        notes += std::string(notes.empty() ? "" : ",") + R"({"type":3,"speed":1,"time":)" +
                 std::to_string(t) + R"(,"holdTime":)" + std::to_string(t % 7) + "}";
    }
    const Chart chart = OrvaneChartReader::ReadOrvaneChart(OneLine(notes, speeds));
    // The same events in file units, because the lookup is asked in units while the chart's own
    // speedEvents are already in seconds. Keep this list in step with the JSON above.
    const std::vector<SpeedEvent> raw = {{0, 40, 2}, {10, 20, 4}, {30, 90, 8}, {5, 12, 16}};
    int index = 0;
    for (int t = 0; t < 100; t += 3, ++index) {
        // For t = 9 the hold lasts 9 % 7 = 2 and its middle is 10: on the edge of {10, 20} but
        // inside {0, 40} and {5, 12}. The last of these has value 16, so the note's speed must be
        // 12 / 16 = 0.75.
        const float middle = static_cast<float>(t % 7) * 0.5f + static_cast<float>(t);
        const float s = OrvaneChartReader::GetJudgelineSpeed(middle, raw);
        EXPECT_EQ(chart.judgeLineList[0].notesAbove[static_cast<size_t>(index)].speed,
                  s != 0 ? 12 / s : 12.0f)
            << t;
    }
}

} // namespace
} // namespace tovi

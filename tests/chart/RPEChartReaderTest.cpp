// The RPE reader: fractions, unit conversions, layers, speed ramps, extended events, pictures,
// the named illustration, and what real files leave out.
#include "chart/RPEChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// The chart and the picture name that ReadRPEChart gives back through its last parameter.
struct Read {
    Chart chart;
    std::optional<std::string> illustration;
};

Read ReadRPE(const std::string& text,
             const std::optional<std::string>& resPath = std::string("/levels/song")) {
    Read read;
    // An exception from the reader passes straight through, so callers that expect one must catch
    // it themselves.
    read.chart = RPEChartReader::ReadRPEChart(text, resPath, read.illustration);
    return read;
}

// A chart at 120 bpm with the given lines.
std::string WithLines(const std::string& lines) {
    // A beat is 0.5 s here. META is present but empty, so the chart offset is the fixed 0.175 s.
    // Several lines have to be separated by commas in the argument.
    return R"({"BPMList":[{"bpm":120,"startTime":[0,0,1]}],"META":{},"judgeLineList":[)" + lines + "]}";
}

// Returns "" when the read succeeds, and no expected message can be found in that, so an
// unexpected success fails the test too.
std::string ReadFailure(const std::string& text) {
    try {
        ReadRPE(text);
    } catch (const ChartFormatError& e) {
        return e.what();
    }
    return "";
}

TEST(RPEChartReader, ReadsTheFixture) {
    const Read read = ReadRPE(ReadAllText(std::string(TOVI_FIXTURES) + "/basic_rpe.json"));
    const Chart& chart = read.chart;
    EXPECT_EQ(read.illustration, "bg.jpg");
    EXPECT_EQ(chart.chartVersion, "RPE");
    // The file's offset is in milliseconds, and 0.175 s is added to it. The sum is written out in
    // float so that the exact comparison holds.
    EXPECT_EQ(chart.offset, 250 / 1000.0f + 0.175f);
    EXPECT_EQ(chart.numOfNotes, 4);
    ASSERT_EQ(chart.judgeLineList.size(), 3u);
    // The second tempo starts at beat 4, which is 4 * 0.5 = 2 s. Beat 6 is then 2 + 2 * 1 = 4 s,
    // the time of the tap below.
    const std::vector<BpmGroup> tempo = {{120, 0, 0}, {60, 4, 2}};
    for (const JudgeLineSet& line : chart.judgeLineList) {
        EXPECT_EQ(line.bpm, tempo) << "sorted by beat, shared by every line";
    }

    const JudgeLineSet& line = chart.judgeLineList[0];
    ASSERT_EQ(line.notesAbove.size(), 2u);
    const NoteData& hold = line.notesAbove[0];
    EXPECT_EQ(hold.type, NoteType::Hold) << "sorted by time";
    EXPECT_EQ(hold.time, 0.5);
    EXPECT_EQ(hold.holdTime, 1.0);
    EXPECT_EQ(hold.positionX, -4.5f);
    // The file's note speed, 0.5 here, is multiplied by a constant factor.
    EXPECT_EQ(hold.speed, 0.5f * 2.6666667f);
    EXPECT_EQ(hold.alpha, 1.0f) << "no alpha key";
    const NoteData& tap = line.notesAbove[1];
    EXPECT_EQ(tap.type, NoteType::Click);
    EXPECT_EQ(tap.time, 4.0) << "beat 6 under the second tempo";
    EXPECT_EQ(tap.holdTime, 0.0);
    EXPECT_EQ(tap.alpha, 1.0f) << "255 on the file's scale";
    ASSERT_EQ(line.notesBelow.size(), 1u);
    const NoteData& drag = line.notesBelow[0];
    EXPECT_EQ(drag.type, NoteType::Drag);
    EXPECT_EQ(drag.positionX, 9.0f);
    EXPECT_EQ(drag.speed, 2.6666667f);
    EXPECT_EQ(drag.alpha, 128 / 255.0f);
    EXPECT_TRUE(drag.isFake);
    EXPECT_EQ(drag.size, 1.5f);
    EXPECT_EQ(drag.visibleTime, 5.0f);
    EXPECT_EQ(drag.yOffset, 10.0f);
    EXPECT_EQ(drag.index, 0);

    // The empty layer keeps its place in the list, so a layer's index in the chart is the same as
    // in the file.
    ASSERT_EQ(line.moveXEvents.size(), 3u) << "a null layer is an empty layer";
    EXPECT_EQ(line.moveXEvents[0],
              (std::vector<ValueSet>{ValueSet(0, 0.5f, 0, 9), ValueSet(0.5f, 1, 9, 0, Ease::OutSine)}));
    // 675 file units correspond to 9 chart units, so 135 becomes 1.8.
    EXPECT_EQ(line.moveXEvents[1],
              (std::vector<ValueSet>{ValueSet(0, 0.5f, 135 / 675.0f * 9, 135 / 675.0f * 9)}));
    EXPECT_TRUE(line.moveXEvents[2].empty());
    EXPECT_EQ(line.moveYEvents[0], (std::vector<ValueSet>{ValueSet(0.25f, 0.5f, 5, -5, Ease::InOutElastic)}));
    EXPECT_EQ(line.rotateEvents[0], (std::vector<ValueSet>{ValueSet(0, 0.5f, -90, 0)}))
        << "easing 30 is Linear";
    EXPECT_EQ(line.alphaEvents[0], (std::vector<ValueSet>{ValueSet(0, 4, 1, 0)}));

    // Only layer 0's ramp: eight steps of an eighth of a beat, then the closing event to 9999 s.
    std::vector<SpeedEvent> speeds;
    // The ramp goes from 10 to 20 over one beat, 0.5 s. A step lasts 0.0625 s and keeps the value
    // at its own start: 10, 11.25, 12.5 and so on to 18.75, which is why 20 appears in the closing
    // event alone.
    for (int i = 0; i < 8; ++i) {
        speeds.push_back({0.0625f * static_cast<float>(i), 0.0625f * static_cast<float>(i + 1),
                          10 + static_cast<float>(i) * 10 / 8.0f});
    }
    speeds.push_back({0.5f, 9999, 20});
    EXPECT_EQ(line.speedEvents, speeds);

    ASSERT_TRUE(line.useCustom);
    const CustomSet& custom = *line.customSet;
    EXPECT_FALSE(custom.customLineImage.has_value());
    // The file's factors 1 and 2 times the width factor of the default line picture.
    EXPECT_EQ(custom.scaleXEvents, (std::vector<ValueSet>{ValueSet(0, 0.5f, 5393.2583f, 5393.2583f * 2)}));
    EXPECT_EQ(custom.scaleYEvents, (std::vector<ValueSet>{ValueSet(0, 0.5f, 8.31f, 8.31f)}));
    ASSERT_EQ(custom.colorEvents.size(), 2u);
    EXPECT_EQ(custom.colorEvents[0].start, (Color{1, 0, 0, 1}));
    EXPECT_EQ(custom.colorEvents[0].end, (Color{0, 0, 1, 1}));
    EXPECT_EQ(custom.colorEvents[1].start, (Color{0, 0, 0, 0})) << "two components: transparent black";

    const JudgeLineSet& pictured = chart.judgeLineList[1];
    ASSERT_TRUE(pictured.customSet.has_value());
    EXPECT_EQ(pictured.customSet->customLineImage, "/levels/song/pics/glow.png");
    // A line with its own picture uses a different base factor from the default one above.
    EXPECT_EQ(pictured.customSet->scaleXEvents.at(0).start, 1920.0f / 1780.0f);
    EXPECT_TRUE(pictured.speedEvents.empty()) << "an empty speed list stays empty, notes or not";

    const JudgeLineSet& plain = chart.judgeLineList[2];
    EXPECT_FALSE(plain.useCustom) << "no extended record";
    EXPECT_FALSE(plain.customSet.has_value());
    EXPECT_TRUE(plain.moveXEvents.empty());
    EXPECT_TRUE(plain.speedEvents.empty());
}

// Three elements mean whole + numerator / denominator, so {1, 1, 2} is 1.5. With any other number
// of elements, or a denominator of 0, the first element alone counts, and an empty list is 0.
// Colours divide by 255 (51 becomes 0.2) and likewise need exactly three elements; otherwise the
// result is transparent black.
TEST(RPEChartReader, Fractions) {
    const struct {
        Frac frac;
        float beat;
    } cases[] = {
        {Frac::Of({1, 1, 2}), 1.5f},  {Frac::Of({3}), 3},
        {Frac::Of({1, 2}), 1},        {Frac::Of({}), 0},
        {Frac::Of({2, 1, 0}), 2},     {Frac::Of({0, 0, 0}), 0},
        {Frac::Of({1, 1, -2}), 0.5f}, {Frac::Of({5, 1, 2, 9}), 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Frac::ToFloat(c.frac), c.beat) << c.frac.count;
    }
    EXPECT_EQ(Frac::ToColor(Frac::Of({255, 0, 51})), (Color{1, 0, 0.2f, 1}));
    EXPECT_EQ(Frac::ToColor(Frac::Of({255, 0})), (Color{0, 0, 0, 0}));
    EXPECT_EQ(Frac::ToColor(Frac::Of({255, 0, 0, 0})), (Color{0, 0, 0, 0}));

    // Elements with a fraction are truncated.
    const Chart chart =
        ReadRPE(WithLines(R"({"notes":[{"above":1,"type":1,"startTime":[1.9,1.5,2.7]}]})")).chart;
    // [1.9, 1.5, 2.7] is cut to [1, 1, 2], which is beat 1.5, and at 120 bpm that is 0.75 s.
    EXPECT_EQ(chart.judgeLineList[0].notesAbove.at(0).time, 0.75);
}

TEST(RPEChartReader, OffsetAndNoteTypes) {
    // An empty META and a missing one both count as a file offset of 0, leaving the added 0.175 s.
    EXPECT_EQ(ReadRPE(WithLines("")).chart.offset, 0.175f);
    EXPECT_EQ(ReadRPE(R"({"BPMList":[],"judgeLineList":[]})").chart.offset, 0.175f) << "no META";
    const struct {
        int32_t type;
        NoteType noteType;
    } types[] = {{1, NoteType::Click}, {2, NoteType::Hold},  {3, NoteType::Flick},
                 {4, NoteType::Drag},  {0, NoteType::Click}, {9, NoteType::Click}};
    for (const auto& t : types) {
        // Cast from a plain integer so that values without an enumerator can be tried; 0 and 9
        // become Click.
        EXPECT_EQ(RPEChartReader::ParseNoteType(static_cast<RPENoteType>(t.type)), t.noteType) << t.type;
    }
}

// A ramp is cut into steps of an eighth of a beat, followed by an event of zero length that
// carries the end speed. When a chart is read, its last such event is stretched to 9999 s.
TEST(RPEChartReader, SpeedRampSteps) {
    const std::vector<BpmGroup> tempo = {{120, 0, 0}};
    auto ramp = [](float start, float end, Frac from, Frac to) {
        RPESpeedEvent event;
        event.start = start;
        event.end = end;
        event.startTime = from;
        event.endTime = to;
        return event;
    };
    // Over beats 0 to 0.3: n = 2.4, so three steps, the last one shorter.
    const std::vector<SpeedEvent> short3 =
        ramp(10, 20, Frac::Of({0, 0, 1}), Frac::Of({0, 3, 10})).ToNormalized(tempo);
    ASSERT_EQ(short3.size(), 4u);
    const float n = 0.3f / 0.125f;
    // Step k begins at beat 0.3 * k / n, that is k / 8. The products are written in this order
    // because the comparison is exact.
    EXPECT_EQ(short3[1].startTime, static_cast<float>(0.5 * (0.3f * 1 / n)));
    // The divisor is the unrounded 2.4, so the steps lie on the ramp's true slope: 10 + 10 / 2.4
    // is about 14.17, and the next is about 18.33.
    EXPECT_EQ(short3[1].value, 10 + 1 * 10.0f / n);
    EXPECT_EQ(short3[2].value, 10 + 2 * 10.0f / n);
    // A full third step would run on to beat 0.375; it is cut at beat 0.3, which is 0.15 s.
    EXPECT_EQ(short3[2].endTime, 0.15f) << "the last step ends at the ramp's end";
    EXPECT_EQ(short3[3], (SpeedEvent{0.15f, 0.15f, 20}));

    // Ramps without length, or running backwards, leave just the closing event at the end beat:
    // beat 2, or 1 s. A constant speed needs a single step however long it is. A quarter beat from
    // 0.5 to 1.5 gives two steps and the closing event.
    const struct {
        const char* name;
        RPESpeedEvent event;
        std::vector<SpeedEvent> steps;
    } cases[] = {
        {"equal beats", ramp(1, 5, Frac::Of({2, 0, 1}), Frac::Of({2, 0, 1})), {{1, 1, 5}}},
        {"reversed", ramp(1, 5, Frac::Of({3, 0, 1}), Frac::Of({2, 0, 1})), {{1, 1, 5}}},
        {"constant speed", ramp(4, 4, Frac::Of({0, 0, 1}), Frac::Of({8, 0, 1})), {{0, 4, 4}, {4, 4, 4}}},
        {"fractional speeds",
         ramp(0.5f, 1.5f, Frac::Of({0, 0, 1}), Frac::Of({0, 1, 4})),
         {{0, 0.0625f, 0.5f}, {0.0625f, 0.125f, 1.0f}, {0.125f, 0.125f, 1.5f}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event.ToNormalized(tempo), c.steps) << c.name;
        // The count includes the closing event, and it must agree with the list that is really
        // built, capped ramps included.
        EXPECT_EQ(c.event.StepCount(), c.steps.size()) << c.name;
    }

    // A ramp over a million beats is cut into kMaxSteps longer steps, not eight million.
    const RPESpeedEvent huge = ramp(0, 8192, Frac::Of({0, 0, 1}), Frac::Of({1000000, 0, 1}));
    const std::vector<SpeedEvent> steps = huge.ToNormalized(tempo);
    ASSERT_EQ(steps.size(), static_cast<size_t>(RPESpeedEvent::kMaxSteps) + 1);
    EXPECT_EQ(huge.StepCount(), steps.size());
    EXPECT_EQ(steps[1].value, 1.0f);
    EXPECT_EQ(steps[8191].endTime, 500000.0f);
    // Neighbouring steps must share the very same float, leaving neither gap nor overlap. ASSERT
    // stops at the first mismatch instead of reporting thousands.
    for (size_t i = 1; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i].startTime, steps[i - 1].endTime) << i;
    }
}

TEST(RPEChartReader, SpeedStepsOfAChartAreBounded) {
    std::string ramps;
    // 100000 beats would make 800000 eighths, so every ramp is capped at 8192 steps plus its
    // closing event. 520 * 8193 = 4260360 is above the limit for a chart, although no ramp on its
    // own comes near it.
    for (int i = 0; i < 520; ++i) {
        ramps +=
            std::string(i ? "," : "") + R"({"start":0,"end":1,"startTime":[0,0,1],"endTime":[100000,0,1]})";
    }
    const std::string message =
        ReadFailure(WithLines(R"({"eventLayers":[{"speedEvents":[)" + ramps + "]}]}"));
    EXPECT_NE(message.find("judgeLineList[0]: the speed events need more than 4194304 steps"),
              std::string::npos)
        << message;
}

TEST(RPEChartReader, KeysRealFilesLeaveOut) {
    const Chart chart = ReadRPE(WithLines(R"({"eventLayers":null,"notes":[{"above":1,"type":1}]},
        {"eventLayers":[null,{"speedEvents":[{"start":5,"end":5,"startTime":[0,0,1],"endTime":[1,0,1]}]}]},
        {"eventLayers":[{"moveXEvents":null,"speedEvents":null}],"extended":{}},
        {})"))
                            .chart;
    ASSERT_EQ(chart.judgeLineList.size(), 4u);
    // The note has no startTime and still counts; a missing fraction is not an error.
    EXPECT_EQ(chart.numOfNotes, 1);
    const JudgeLineSet& absent = chart.judgeLineList[0];
    EXPECT_TRUE(absent.moveXEvents.empty());
    EXPECT_TRUE(absent.speedEvents.empty());
    const JudgeLineSet& nullFirst = chart.judgeLineList[1];
    // Two layers, both without moves: the null one is kept as an empty layer.
    EXPECT_EQ(nullFirst.moveXEvents, (LayeredEvents{{}, {}}));
    EXPECT_TRUE(nullFirst.speedEvents.empty()) << "later layers' speeds are not used";
    const JudgeLineSet& emptyExtended = chart.judgeLineList[2];
    EXPECT_EQ(emptyExtended.moveXEvents, (LayeredEvents{{}}));
    // The presence of an "extended" object is what switches the custom set on, even when there is
    // nothing in it.
    EXPECT_TRUE(emptyExtended.useCustom);
    EXPECT_TRUE(emptyExtended.customSet->scaleXEvents.empty());
    EXPECT_FALSE(emptyExtended.customSet->customLineImage.has_value()) << "no Texture: the default picture";
    EXPECT_FALSE(chart.judgeLineList[3].useCustom);

    // No tempo at all: every time is 0 and the lines get an empty tempo list.
    const Chart untimed =
        ReadRPE(R"({"META":{},"judgeLineList":[{"notes":[{"above":1,"startTime":[4,0,1]}]}]})").chart;
    EXPECT_TRUE(untimed.judgeLineList[0].bpm.empty());
    EXPECT_EQ(untimed.judgeLineList[0].notesAbove.at(0).time, 0.0);
}

TEST(RPEChartReader, LayersBeyondFourAreDroppedWithAWarning) {
    std::string layers;
    for (int j = 0; j < 6; ++j) {
        // Layer j starts at 675 * (j + 1), which converts to 9 * (j + 1), so a value tells which
        // layer it came from: the fourth gives 36.
        layers += std::string(j ? "," : "") + R"({"moveXEvents":[{"start":)" + std::to_string(675 * (j + 1)) +
                  R"(,"end":0,"startTime":[0,0,1],"endTime":[1,0,1]}]})";
    }
    std::vector<std::string> warnings;
    Chart chart;
    {
        // The subscription ends with this block, so just the messages of this one read are
        // collected. warnings is declared outside because the callback writes to it by reference.
        LogSubscription log([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Warning) {
                warnings.emplace_back(message);
            }
        });
        chart = ReadRPE(WithLines(R"({"eventLayers":[)" + layers + "]}")).chart;
    }
    const LayeredEvents& moveX = chart.judgeLineList[0].moveXEvents;
    ASSERT_EQ(moveX.size(), 4u);
    EXPECT_EQ(moveX[3].at(0).start, 36.0f);
    // One warning for the line with the number of dropped layers, not one for each of them.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Line 0 has 6 event layers; the events of 2 layers beyond the first 4 are not used");
}

// The start value is 1, so the result is the bare scale factor. The name "line.png" means the
// default picture, as do an empty name, a missing level folder and a path that leaves the folder.
// "x/../a.png" goes up but stays inside, and it is joined to the folder as written.
TEST(RPEChartReader, LinePictures) {
    const struct {
        std::string texture;
        std::optional<std::string> resPath;
        std::optional<std::string> image;
        float scaleX;
    } cases[] = {
        {"line.png", "/lv", std::nullopt, 5393.2583f},
        {"a.png", "/lv", "/lv/a.png", 1920.0f / 1780.0f},
        {"", "/lv", std::nullopt, 5393.2583f},
        {"../a.png", "/lv", std::nullopt, 5393.2583f},
        {"/etc/a.png", "/lv", std::nullopt, 5393.2583f},
        {"x/../../a.png", "/lv", std::nullopt, 5393.2583f},
        {"x/../a.png", "/lv", "/lv/x/../a.png", 1920.0f / 1780.0f},
        {"a.png", std::nullopt, std::nullopt, 5393.2583f},
    };
    for (const auto& c : cases) {
        const std::string line =
            R"({"Texture":")" + c.texture +
            R"(","extended":{"scaleXEvents":[{"start":1,"end":1,"startTime":[0,0,1],"endTime":[1,0,1]}]}})";
        const Chart chart = ReadRPE(WithLines(line), c.resPath).chart;
        const CustomSet& custom = chart.judgeLineList[0].customSet.value();
        EXPECT_EQ(custom.customLineImage, c.image) << c.texture;
        EXPECT_EQ(custom.scaleXEvents.at(0).start, c.scaleX) << c.texture;
    }
    // Text events switch both factors to the picture scale, default picture or not.
    const Chart text = ReadRPE(WithLines(R"({"Texture":"line.png","extended":{
        "scaleYEvents":[{"start":1,"end":1,"startTime":[0,0,1],"endTime":[1,0,1]}],
        "textEvents":[{"start":"3","end":"0","startTime":[0,0,1],"endTime":[1,0,1]},{"startTime":[0,0,1]}]}})"))
                           .chart;
    const CustomSet& custom = text.judgeLineList[0].customSet.value();
    // With the default picture alone the height factor would be 8.31, as in the basic chart.
    EXPECT_EQ(custom.scaleYEvents.at(0).start, 1920.0f / 1780.0f);
    ASSERT_EQ(custom.textEvents.size(), 2u);
    EXPECT_EQ(custom.textEvents[0].start, "3");
    // A text event without "start" is kept with no text, which is distinct from an empty one.
    EXPECT_FALSE(custom.textEvents[1].start.has_value());
}

// The expected texts give the path to the value with indexes from 0. A wrong type and a number
// that does not fit, such as 1e12 in a fraction, are refused, whereas null layers or missing keys
// are accepted.
TEST(RPEChartReader, Failures) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"BPMList":[{"bpm":0,"startTime":[0,0,1]}],"META":{}})", "BPMList[0].bpm: a tempo of 0"},
        {WithLines(R"({"notes":[{"startTime":"1"}]})"),
         "judgeLineList[0].notes[0].startTime: expected an array of whole numbers"},
        {WithLines(R"({"notes":[{"startTime":[0,"x",1]}]})"),
         "judgeLineList[0].notes[0].startTime[1]: expected a number"},
        {WithLines(R"({"notes":[{"startTime":[0,1e12,1]}]})"),
         "judgeLineList[0].notes[0].startTime[1]: number out of range"},
        {WithLines(R"({"eventLayers":[5]})"), "judgeLineList[0].eventLayers[0]: expected an object"},
        {WithLines(R"({"Texture":7})"), "judgeLineList[0].Texture: expected a string"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ReadFailure(c.text).find(c.message), std::string::npos)
            << c.text << " -> " << ReadFailure(c.text);
    }
}

} // namespace
} // namespace tovi

// The own chart format: fields by name, defaults for missing keys, and errors that name the path.
#include "chart/ChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "engine/Files.hpp"

#include <gtest/gtest.h>
#include <string>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// TOVI_FIXTURES comes from the build and names a directory without a trailing slash.
Chart ReadFixture(const std::string& name) {
    return ChartReader::ReadChart(ReadAllText(std::string(TOVI_FIXTURES) + "/" + name));
}

// The message of the error reading `text` raises, or "" when it reads.
std::string ReadError(const std::string& text) {
    // Any other exception type passes through and fails the calling test, so a reader that leaks a
    // parser's own exception is noticed.
    try {
        ChartReader::ReadChart(text);
    } catch (const ChartFormatError& e) {
        return e.what();
    }
    return "";
}

// Wraps bare fields, without braces, in the smallest chart that holds a note. The note is the
// first one above the first line, which is why the expected paths begin with
// judgeLineList[0].notesAbove[0].
std::string WithNote(const std::string& noteFields) {
    return R"({"judgeLineList":[{"notesAbove":[{)" + noteFields + "}]}]}";
}

// The chart stays in a local variable for the whole test, so the references taken into it below
// remain valid.
TEST(ChartReader, ReadsEveryFieldByName) {
    const Chart chart = ReadFixture("layers.json");
    EXPECT_EQ(chart.chartVersion, "layers fixture");
    EXPECT_EQ(chart.offset, -0.25f);
    EXPECT_EQ(chart.numOfNotes, 2);
    // An ASSERT guards each list before it is indexed; an EXPECT would carry on and read past the
    // end of an empty one.
    ASSERT_EQ(chart.judgeLineList.size(), 1u);
    const JudgeLineSet& line = chart.judgeLineList[0];

    ASSERT_EQ(line.bpm.size(), 2u);
    // The last member is a double, and 6.4 has no exact binary form. Passing it through a float on
    // the way would give about 6.4000001 and break the equality.
    EXPECT_EQ(line.bpm[1], (BpmGroup{75, 16, 6.4}));
    ASSERT_EQ(line.speedEvents.size(), 1u);
    EXPECT_EQ(line.speedEvents[0], (SpeedEvent{0, 9999, 2}));

    ASSERT_EQ(line.notesAbove.size(), 1u);
    const NoteData& hold = line.notesAbove[0];
    EXPECT_EQ(hold.type, NoteType::Hold);
    EXPECT_EQ(hold.time, 1.5);
    EXPECT_EQ(hold.holdTime, 0.5);
    EXPECT_EQ(hold.positionX, 1.25f);
    EXPECT_EQ(hold.speed, 24.0f);
    EXPECT_FALSE(hold.isFake);
    EXPECT_EQ(hold.visibleTime, 999999.0f);
    EXPECT_EQ(hold.yOffset, 0.5f);

    ASSERT_EQ(line.notesBelow.size(), 1u);
    // The second note takes the other list and leaves keys out, so it checks defaults where the
    // hold above checks written values.
    const NoteData& flick = line.notesBelow[0];
    EXPECT_EQ(flick.type, NoteType::Flick);
    EXPECT_TRUE(flick.isFake) << "1 reads as true";
    EXPECT_EQ(flick.holdTime, 0.0) << "missing key keeps the default";
    EXPECT_EQ(flick.visibleTime, 0.0f) << "missing visibleTime is 0: not drawn while approaching";
    EXPECT_EQ(flick.index, 1);
}

TEST(ChartReader, KeepsLayersAsWritten) {
    // The line is copied, not bound to a reference: the chart is a temporary that dies at the end
    // of this statement, and its list with it.
    const JudgeLineSet line = ReadFixture("layers.json").judgeLineList[0];
    ASSERT_EQ(line.moveXEvents.size(), 2u);
    EXPECT_EQ(line.moveXEvents[0][0].start, 1.0f);
    EXPECT_EQ(line.moveXEvents[1][0].start, 2.0f);
    // An empty layer and a null layer both contribute nothing.
    ASSERT_EQ(line.moveYEvents.size(), 3u);
    // Both keep their place in the list, so the layer with an event is still number 2. Dropping
    // them would renumber the layers.
    EXPECT_TRUE(line.moveYEvents[0].empty());
    EXPECT_TRUE(line.moveYEvents[1].empty());
    ASSERT_EQ(line.moveYEvents[2].size(), 1u);
    EXPECT_EQ(line.moveYEvents[2][0], ValueSet(0, 2, -1, 1, Ease::InElastic));
    // A missing list and a null list have no layers.
    EXPECT_TRUE(line.rotateEvents.empty());
    EXPECT_TRUE(line.alphaEvents.empty());
}

// The custom set is kept although useCustom is false, so whether to use it is left to whoever
// takes the chart.
TEST(ChartReader, ReadsExtendedEventsEvenWhenTheLineIgnoresThem) {
    const JudgeLineSet line = ReadFixture("layers.json").judgeLineList[0];
    EXPECT_FALSE(line.useCustom);
    // Dereferencing an empty optional is undefined, so the test must stop here if the set is
    // absent.
    ASSERT_TRUE(line.customSet.has_value());
    const CustomSet& custom = *line.customSet;
    // This is the four-letter text, not JSON's null, which would leave the field unset.
    EXPECT_EQ(custom.customLineImage, "null");
    ASSERT_EQ(custom.scaleXEvents.size(), 1u);
    EXPECT_EQ(custom.scaleXEvents[0].ease, Ease::InQuad);
    EXPECT_TRUE(custom.scaleYEvents.empty());
    ASSERT_EQ(custom.colorEvents.size(), 1u);
    EXPECT_EQ(custom.colorEvents[0].start, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(custom.colorEvents[0].end, (Color{0, 0, 1, 0})) << "missing alpha is 0";
    EXPECT_EQ(custom.colorEvents[0].ease, Ease::Flash);
    ASSERT_EQ(custom.textEvents.size(), 1u);
    // The text is compared as UTF-8 bytes; the accented letter takes two of them.
    EXPECT_EQ(custom.textEvents[0].start, "h\xC3\xA9llo");
    // An absent end stays apart from an empty text, which would be a value.
    EXPECT_FALSE(custom.textEvents[0].end.has_value());
}

TEST(ChartReader, MissingKeysLeaveDefaults) {
    const Chart chart = ChartReader::ReadChart(R"({"judgeLineList":[{"notesAbove":[{}]}]})");
    EXPECT_EQ(chart.chartVersion, "");
    EXPECT_EQ(chart.numOfNotes, 0);
    // The at() calls throw if the list is empty, where an index would be undefined.
    const JudgeLineSet& line = chart.judgeLineList.at(0);
    EXPECT_TRUE(line.bpm.empty());
    EXPECT_TRUE(line.moveXEvents.empty());
    EXPECT_FALSE(line.customSet.has_value());
    // A note without size or alpha is zero-width and transparent: the format must write them.
    EXPECT_EQ(line.notesAbove.at(0), NoteData{});
    // Comparing whole objects covers the fields not named above: a default that differed between
    // the reader and the struct would show here.
    EXPECT_EQ(ChartReader::ReadChart("{}"), Chart{});
}

// Null is taken as missing for a text, a number and an object field alike, and size, which follows
// the null time, is still read. A null standing as an element of notesAbove is another matter:
// WrongKindsNameThePath expects an error for it.
TEST(ChartReader, NullCountsAsMissing) {
    const Chart chart = ChartReader::ReadChart(
        R"({"chartVersion":null,"offset":null,"judgeLineList":[{"customSet":null,"notesAbove":[{"time":null,"size":2}]}]})");
    EXPECT_EQ(chart.chartVersion, "");
    EXPECT_FALSE(chart.judgeLineList.at(0).customSet.has_value());
    EXPECT_EQ(chart.judgeLineList.at(0).notesAbove.at(0).time, 0.0);
    EXPECT_EQ(chart.judgeLineList.at(0).notesAbove.at(0).size, 2.0f);
}

// The declared count of 0 and the two notes are both kept as written; neither is corrected from
// the other.
TEST(ChartReader, CountMismatchIsNotTheReadersBusiness) {
    const Chart chart =
        ChartReader::ReadChart(R"({"numOfNotes":0,"judgeLineList":[{"notesAbove":[{},{}]}]})");
    EXPECT_EQ(chart.numOfNotes, 0);
    EXPECT_EQ(chart.judgeLineList.at(0).notesAbove.size(), 2u);
}

// The fields go through WithNote, and the expected note is compared whole, so a field that was not
// written must keep its default.
struct NumberCase {
    std::string fields;
    NoteData expected;
};

// Integer fields cut the fraction off towards zero: 2.9 gives 2 and -3.7 gives -3. The range is
// judged after the cut, so -2147483648.9 still fits. A flag is true for any number but 0, judged
// before any cut, or 0.5 would become 0 and read as false. A type of 7 has no name in the
// enumeration and is kept as it is.
TEST(ChartReader, IntegerAndBooleanFieldsTakeAnyNumber) {
    auto note = [](NoteType type, int32_t index, bool isFake) {
        NoteData n;
        n.type = type;
        n.index = index;
        n.isFake = isFake;
        return n;
    };
    const NumberCase cases[] = {
        {R"("type":2.9,"index":-3.7)", note(NoteType::Hold, -3, false)},
        {R"("type":1e0,"index":2147483647)", note(NoteType::Drag, 2147483647, false)},
        {R"("index":-2147483648.9)", note(NoteType::Click, -2147483648, false)},
        {R"("isFake":0.5)", note(NoteType::Click, 0, true)},
        {R"("isFake":0)", note(NoteType::Click, 0, false)},
        {R"("isFake":-1)", note(NoteType::Click, 0, true)},
        {R"("isFake":true,"type":7)", note(static_cast<NoteType>(7), 0, true)},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(ChartReader::ReadChart(WithNote(c.fields)).judgeLineList.at(0).notesAbove.at(0), c.expected)
            << c.fields;
    }
}

// The message is compared in full, path and wording, so changing a text in the reader means
// changing it here.
struct ErrorCase {
    std::string text;
    std::string message;
};

// A path joins keys with dots and gives list positions in brackets, counted from 0. The case with
// an empty first line shows that the number is the real position: the fault is in
// judgeLineList[1]. The flag takes numbers, but a number field does not take true. A bare 42 is
// valid JSON, so it is refused for its kind and not as broken text.
TEST(ChartReader, WrongKindsNameThePath) {
    const ErrorCase cases[] = {
        {WithNote(R"("time":"1.0")"), "judgeLineList[0].notesAbove[0].time: expected a number"},
        {WithNote(R"("isFake":"yes")"),
         "judgeLineList[0].notesAbove[0].isFake: expected true, false or a number"},
        {WithNote(R"("type":true)"), "judgeLineList[0].notesAbove[0].type: expected a number"},
        {R"({"chartVersion":3})", "chartVersion: expected a string"},
        {R"({"judgeLineList":{}})", "judgeLineList: expected an array"},
        {R"({"judgeLineList":[[]]})", "judgeLineList[0]: expected an object"},
        {R"({"judgeLineList":[{"notesAbove":[null]}]})",
         "judgeLineList[0].notesAbove[0]: expected an object"},
        {R"({"judgeLineList":[{},{"moveXEvents":[{}]}]})",
         "judgeLineList[1].moveXEvents[0]: expected an array"},
        {R"({"judgeLineList":[{"moveXEvents":[[{"ease":"InQuad"}]]}]})",
         "judgeLineList[0].moveXEvents[0][0].ease: expected a number"},
        {R"({"judgeLineList":[{"customSet":{"colorEvents":[{"start":{"r":"1"}}]}}]})",
         "judgeLineList[0].customSet.colorEvents[0].start.r: expected a number"},
        {R"({"judgeLineList":[{"customSet":{"textEvents":[{"end":5}]}}]})",
         "judgeLineList[0].customSet.textEvents[0].end: expected a string"},
        {"[]", "top level: expected an object"},
        {"42", "top level: expected an object"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(ReadError(c.text), c.message) << c.text;
    }
}

// The index cases lie just outside 32 bits: 2147483648 is one above the largest value, and
// -2147483649.5 is cut to one below the smallest. 18446744073709551615 must not wrap round to -1.
// The float cases, 1e39 and -3.5e38, lie beyond the largest float, about 3.4028235e38 in size.
TEST(ChartReader, NumbersOutOfRangeAreErrors) {
    const ErrorCase cases[] = {
        {WithNote(R"("index":2147483648)"), "judgeLineList[0].notesAbove[0].index: number out of range"},
        {WithNote(R"("index":-2147483649.5)"), "judgeLineList[0].notesAbove[0].index: number out of range"},
        {WithNote(R"("index":18446744073709551615)"),
         "judgeLineList[0].notesAbove[0].index: number out of range"},
        {WithNote(R"("type":1e300)"), "judgeLineList[0].notesAbove[0].type: number out of range"},
        {WithNote(R"("positionX":1e39)"), "judgeLineList[0].notesAbove[0].positionX: number out of range"},
        {R"({"offset":-3.5e38})", "offset: number out of range"},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(ReadError(c.text), c.message) << c.text;
    }
    // Doubles take the whole double range; floats take what rounds to a float.
    EXPECT_EQ(ChartReader::ReadChart(WithNote(R"("time":1e300)")).judgeLineList[0].notesAbove[0].time, 1e300);
    // As a double this number is slightly above the largest float, yet it rounds to it. A plain
    // comparison with the float's maximum before rounding would refuse it.
    EXPECT_EQ(
        ChartReader::ReadChart(WithNote(R"("speed":3.4028235e38)")).judgeLineList[0].notesAbove[0].speed,
        3.4028235e38f);
}

TEST(ChartReader, TextThatIsNotJsonIsAnError) {
    // Cut off after a complete number, so what was read so far is fine and only the missing
    // brackets give it away.
    const std::string truncated = R"({"judgeLineList":[{"notesAbove":[{"time":1)";
    for (const std::string& text : {std::string(), std::string("  \n\t"), std::string("not json"), truncated,
                                    std::string(R"({"a":1} {"b":2})"), std::string("{\"a\":1e400}"),
                                    std::string("{\"a\":\"\xFF\"}"), std::string("{\"a\":01}")}) {
        // Just the prefix is compared in the loop, as the rest depends on the fault found. Empty
        // text has a fixed message, checked in full below.
        const std::string message = ReadError(text);
        EXPECT_TRUE(message.starts_with("not valid JSON: ")) << text << " -> " << message;
    }
    EXPECT_EQ(ReadError(""), "not valid JSON: the text is empty");
}

// The reader takes values as it meets them, yet the text counts as a whole: a fault anywhere in
// it, even inside a key no field takes or after a value of the wrong kind, makes it not JSON.
TEST(ChartReader, TheWholeTextIsCheckedAsJson) {
    // A sound remainder appended to most of the broken beginnings, so that the fault lies in a
    // part the chart has no use for while the lines themselves are readable.
    const std::string lines = R"("judgeLineList":[{"alphaEvents":[]}])";
    // The control character case is split into two literals because \x takes every hex digit that
    // follows, and the b would otherwise join the escape. The 30-digit integer counts as broken
    // text here, whereas one that fits 64 unsigned bits is valid JSON and gets a range error from
    // its field.
    const std::string notJson[] = {
        R"({"extra":[1 2],)" + lines + "}",
        R"({"extra":{"a" 1},)" + lines + "}",
        R"({"extra":nul,)" + lines + "}",
        R"({"extra":[tru],)" + lines + "}",
        R"({"extra":"\q",)" + lines + "}",
        R"({"ex\qtra":1,)" + lines + "}",
        R"({"extra":"\ud800x",)" + lines + "}",
        "{\"extra\":\"a\x01"
        "b\"," +
            lines + "}",
        R"({"extra":123456789012345678901234567890,)" + lines + "}",
        R"({"extra":1e400,)" + lines + "}",
        R"({"offset":nul,)" + lines + "}",
        // A value of the wrong kind comes first; the broken text still decides.
        R"({"offset":"a","judgeLineList":[{"alphaEvents":[1 2]}]})",
        "{" + lines + "} x",
        "{" + lines + "}}",
        "{" + lines + R"(,"extra":"abc)",
    };
    for (const std::string& text : notJson) {
        const std::string message = ReadError(text);
        EXPECT_TRUE(message.starts_with("not valid JSON: ")) << text << " -> " << message;
    }
    // The same wrong kind as in the table, now in sound text, so the kind error comes through. A
    // reader that throws it at once would hide a later fault in the text.
    EXPECT_EQ(ReadError(R"({"offset":"a",)" + lines + "}"), "offset: expected a number") << "kind only";
    EXPECT_EQ(ReadError("{" + lines + "} \n\t "), "") << "white space after the value";
    EXPECT_EQ(ReadError(R"("alphaEvents")"), "top level: expected an object");
    // A key is read unescaped; the last of two equal keys wins.
    EXPECT_EQ(ChartReader::ReadChart(R"({"off\u0073et":2.5,"offset":1,"offset":3})").offset, 3.0f);
    EXPECT_EQ(ChartReader::ReadChart(R"({"off\u0073et":2.5})").offset, 2.5f);
}

// A parser that calls itself for each level could run out of stack on 100,000 brackets, which
// would end the whole test program instead of failing one test.
TEST(ChartReader, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::string deep = R"({"extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_TRUE(ReadError(deep).starts_with("not valid JSON: "));
    // Moderate nesting inside an ignored key is fine.
    const std::string moderate = R"({"extra":)" + std::string(500, '[') + std::string(500, ']') + "}";
    EXPECT_EQ(ReadError(moderate), "");
    // The bound is the parser's: 1,024 levels, the top-level object included.
    auto nested = [](size_t depth) {
        // The object is the first level, so depth 1024 takes 1023 brackets. The depth must be at
        // least 1, or the subtraction wraps round.
        return R"({"extra":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    // The two calls pin the bound from both sides: 1024 passes and 1025 is refused.
    EXPECT_EQ(ReadError(nested(1024)), "");
    EXPECT_TRUE(ReadError(nested(1025)).starts_with("not valid JSON: "));
}

} // namespace
} // namespace tovi

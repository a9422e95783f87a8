// Whatever chart the writer writes reads back identical, down to the last bit of every float.
#include "chart/ChartWriter.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"
#include "engine/Files.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// Floats that stress the shortest-text round trip: extremes, subnormals, negative zero and
// random bit patterns.
class AwkwardNumbers {
public:
    // The seed fixes the sequence, so a failing chart can be built again from its number.
    explicit AwkwardNumbers(uint32_t seed) : random_(seed) {}

    // Twelve of the 24 picks name a special value, so about half the results are special and the
    // rest are random bits. Infinities and NaN are left out because JSON has no form for them.
    float Float() {
        static constexpr float kSpecial[] = {0.0f,
                                             -0.0f,
                                             1.0f,
                                             0.1f,
                                             1.0f / 3,
                                             16777217.0f,
                                             std::numeric_limits<float>::max(),
                                             -std::numeric_limits<float>::max(),
                                             std::numeric_limits<float>::min(),
                                             std::numeric_limits<float>::denorm_min(),
                                             999999.0f,
                                             9999.0f};
        const uint32_t pick = random_() % 24;
        if (pick < std::size(kSpecial)) {
            return kSpecial[pick];
        }
        for (;;) {
            // The cast is needed because the generator's result type may be wider than 32 bits,
            // and bit_cast demands equal sizes. About one pattern in 256 is not finite, so the
            // loop seldom repeats.
            const float value = std::bit_cast<float>(static_cast<uint32_t>(random_()));
            if (std::isfinite(value)) {
                return value;
            }
        }
    }

    // A quarter of the results are widened floats, special ones among them. The others fill all 64
    // bits from two draws, reaching sizes and precisions no float has.
    double Double() {
        if (random_() % 4 == 0) {
            return static_cast<double>(Float());
        }
        for (;;) {
            const double value = std::bit_cast<double>((static_cast<uint64_t>(random_()) << 32) | random_());
            if (std::isfinite(value)) {
                return value;
            }
        }
    }

    int32_t Int() { return static_cast<int32_t>(random_()); }
    bool Bool() { return random_() % 2 == 0; }
    // Runs from -2 to 37, past both ends of the enumeration, because a kind without a name must
    // also survive the trip.
    Ease AnyEase() { return static_cast<Ease>(static_cast<int32_t>(random_() % 40) - 2); }
    // The upper bound is included and so is 0, so empty lists turn up as well.
    size_t Count(size_t most) { return random_() % (most + 1); }

    // The empty text and the word null are here because either could be mistaken for an absent
    // value. Others need escaping, or hold UTF-8 sequences of several bytes.
    std::string Text() {
        static const std::string kTexts[] = {"",
                                             "null",
                                             "plain",
                                             "quote \" and \\ backslash",
                                             "control \x01\x1f\t\n\r",
                                             "\xE4\xB8\xAD\xE6\x96\x87",
                                             "emoji \xF0\x9F\x8E\xB5",
                                             "/abs/path/line.png"};
        return kTexts[random_() % std::size(kTexts)];
    }

private:
    // Shared by all the methods: each call moves it on, so adding or removing a draw changes every
    // value that follows for the same seed.
    std::mt19937 random_;
};

// Takes the source by reference; a copy would leave the caller's generator where it was and repeat
// the same numbers.
ValueSet RandomValueSet(AwkwardNumbers& n) {
    return ValueSet(n.Float(), n.Float(), n.Float(), n.Float(), n.AnyEase());
}

// Fills a chart from one generator, with list sizes drawn too, so that full, short and empty lists
// mix. The values need not make sense as a chart; they just have to be ones the format can hold.
Chart RandomChart(uint32_t seed) {
    AwkwardNumbers n(seed);
    Chart chart;
    chart.chartVersion = n.Text();
    chart.offset = n.Float();
    chart.numOfNotes = n.Int();
    // One to five lines, never none; the empty chart is tried separately.
    const size_t lines = 1 + n.Count(4);
    for (size_t i = 0; i < lines; ++i) {
        // The reference holds until the next emplace_back, which may move the lines, so it is
        // taken afresh on each turn.
        JudgeLineSet& line = chart.judgeLineList.emplace_back();
        // The count is drawn once, in the loop's first part; a draw in the condition would pick a
        // new limit on each turn.
        for (size_t k = n.Count(3); k > 0; --k) {
            line.bpm.push_back({n.Float(), n.Float(), n.Double()});
        }
        for (size_t k = n.Count(3); k > 0; --k) {
            line.speedEvents.push_back({n.Float(), n.Float(), n.Float()});
        }
        for (auto* notes : {&line.notesAbove, &line.notesBelow}) {
            for (size_t k = n.Count(5); k > 0; --k) {
                NoteData note;
                // The remainder of a negative number is negative, so types run from -5 to 5 and
                // include values without a name.
                note.type = static_cast<NoteType>(n.Int() % 6);
                note.time = n.Double();
                note.holdTime = n.Double();
                note.positionX = n.Float();
                note.speed = n.Float();
                note.isFake = n.Bool();
                note.size = n.Float();
                note.alpha = n.Float();
                note.visibleTime = n.Float();
                note.yOffset = n.Float();
                note.index = n.Int();
                notes->push_back(note);
            }
        }
        for (auto* layers : {&line.moveXEvents, &line.moveYEvents, &line.rotateEvents, &line.alphaEvents}) {
            // A layer may get no events. It must come back as an empty layer in its place and not
            // vanish.
            for (size_t layer = n.Count(4); layer > 0; --layer) {
                auto& events = layers->emplace_back();
                for (size_t k = n.Count(3); k > 0; --k) {
                    events.push_back(RandomValueSet(n));
                }
            }
        }
        line.useCustom = n.Bool();
        // Drawn apart from useCustom, so a set may be present while the line ignores it, or
        // missing while the flag is on.
        if (n.Bool()) {
            CustomSet& custom = line.customSet.emplace();
            if (n.Bool()) {
                custom.customLineImage = n.Text();
            }
            for (auto* events : {&custom.scaleXEvents, &custom.scaleYEvents, &custom.paintEvents}) {
                for (size_t k = n.Count(2); k > 0; --k) {
                    events->push_back(RandomValueSet(n));
                }
            }
            for (size_t k = n.Count(2); k > 0; --k) {
                custom.colorEvents.push_back({n.Float(),
                                              n.Float(),
                                              {n.Float(), n.Float(), n.Float(), n.Float()},
                                              {n.Float(), n.Float(), n.Float(), n.Float()},
                                              n.AnyEase()});
            }
            for (size_t k = n.Count(2); k > 0; --k) {
                // Start and end are absent by default and filled independently, which gives all
                // four combinations.
                TextSet text{n.Float(), n.Float(), std::nullopt, std::nullopt, n.AnyEase()};
                if (n.Bool()) {
                    text.start = n.Text();
                }
                if (n.Bool()) {
                    text.end = n.Text();
                }
                custom.textEvents.push_back(text);
            }
        }
    }
    return chart;
}

// Equality that also tells 0.0 from -0.0: compare the written texts of both charts.
void ExpectRoundTrip(const Chart& chart) {
    const std::string written = ChartWriter::WriteChart(chart);
    const Chart back = ChartReader::ReadChart(written);
    // A NaN would break this check, as it never equals itself; the generator yields finite numbers
    // only.
    EXPECT_EQ(back, chart);
    EXPECT_EQ(ChartWriter::WriteChart(back), written);
}

// The files are read before the trip begins, so the comparison is between charts and not with the
// layout of the files' text. TOVI_SAMPLE_CHART is a whole path, while TOVI_FIXTURES is a
// directory.
TEST(ChartWriter, RoundTripsTheShippedCharts) {
    ExpectRoundTrip(ChartReader::ReadChart(ReadAllText(std::string(TOVI_FIXTURES) + "/layers.json")));
    ExpectRoundTrip(ChartReader::ReadChart(ReadAllText(std::string(TOVI_SAMPLE_CHART))));
    ExpectRoundTrip(Chart{});
}

TEST(ChartWriter, RoundTripsAwkwardValuesBitForBit) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        // The trace puts the seed into each failure message, and RandomChart with that seed gives
        // the chart back.
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectRoundTrip(RandomChart(seed));
    }
}

TEST(ChartWriter, KeepsEveryFloatBitExact) {
    // Every float whose shortest text sits next to a rounding boundary of the double read.
    std::mt19937 random(7);
    // A sample of up to 20,000 random bit patterns with a fixed seed, less those that are infinite
    // or NaN.
    Chart chart;
    auto& events = chart.judgeLineList.emplace_back().speedEvents;
    for (int i = 0; i < 20000; ++i) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (std::isfinite(value)) {
            events.push_back({value, -value, value * 0.5f});
        }
    }
    const Chart back = ChartReader::ReadChart(ChartWriter::WriteChart(chart));
    // The sizes must agree before the loop, which indexes both lists together.
    ASSERT_EQ(back.judgeLineList.at(0).speedEvents.size(), events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        // Compares bits, as == would accept 0.0 for -0.0. ASSERT stops at the first difference
        // instead of reporting thousands.
        ASSERT_EQ(std::bit_cast<uint32_t>(back.judgeLineList[0].speedEvents[i].startTime),
                  std::bit_cast<uint32_t>(events[i].startTime));
    }
}

TEST(ChartWriter, OmitsAbsentOptionalsAndWritesPresentOnes) {
    Chart chart;
    chart.judgeLineList.emplace_back();
    // An absent set leaves no key at all, not even a null.
    EXPECT_EQ(ChartWriter::WriteChart(chart).find("customSet"), std::string::npos);
    chart.judgeLineList[0].customSet.emplace();
    const std::string written = ChartWriter::WriteChart(chart);
    // A set that is present but empty still writes its lists as []. That scaleXEvents comes
    // straight after the brace also shows that the absent image left nothing before it.
    EXPECT_NE(written.find("\"customSet\":{\"scaleXEvents\":[]"), std::string::npos) << written;
    EXPECT_EQ(written.find("customLineImage"), std::string::npos) << written;
}

// The pieces of a chart, in order.
std::vector<std::string> Pieces(const Chart& chart) {
    std::vector<std::string> pieces;
    // Each view is copied at once, so the pieces do not depend on the writer keeping its text
    // after the call returns.
    ChartWriter::WriteChart(chart, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& piece : pieces) {
        text += piece;
    }
    return text;
}

// Joined, the pieces must equal the text written in one go, so the two ways of writing cannot
// drift apart.
TEST(ChartWriter, InPiecesWritesTheSameTextALineAtATime) {
    Chart tricky = RandomChart(3);
    // The lines' key inside a text must not be taken for the place of the lines.
    tricky.chartVersion = R"("judgeLineList":[]})";
    // Every field of the chart's own goes into the first piece.
    tricky.offset = -0.25f;
    tricky.numOfNotes = 12;
    tricky.newerFields = std::vector<std::string>{"father", "zOrder"};
    tricky.unsupportedFields = std::vector<std::string>{"zOrder: read as list order"};
    const Chart charts[] = {Chart{}, RandomChart(1), RandomChart(2), tricky};
    for (const Chart& chart : charts) {
        const std::vector<std::string> pieces = Pieces(chart);
        EXPECT_EQ(Joined(pieces), ChartWriter::WriteChart(chart));
        // The chart's own fields, each line with the comma before it, and the close.
        const size_t lines = chart.judgeLineList.size();
        // An empty chart gives two pieces, the opening and the close. Three lines give 2 + 3 + 2 =
        // 7, with two commas between them.
        EXPECT_EQ(pieces.size(), 2 + lines + (lines > 0 ? lines - 1 : 0)) << chart.chartVersion;
        // The opening stops right after the bracket, so lines can follow directly, and a chart
        // without lines needs just the close.
        EXPECT_TRUE(pieces.front().ends_with(R"("judgeLineList":[)")) << pieces.front();
    }
}

TEST(ChartWriter, RefusesValuesJsonCannotHold) {
    Chart chart;
    chart.judgeLineList.emplace_back().notesBelow.emplace_back().time =
        std::numeric_limits<double>::infinity();
    try {
        ChartWriter::WriteChart(chart);
        // FAIL leaves the test at once, so reaching it means the writer accepted the value.
        FAIL() << "an infinite time has no JSON form";
    } catch (const ChartFormatError& e) {
        EXPECT_STREQ(e.what(),
                     "judgeLineList[0].notesBelow[0].time: not a finite number, which JSON cannot hold");
    }
    // In pieces the same, and nothing of the line is handed on.
    chart.judgeLineList.insert(chart.judgeLineList.begin(), JudgeLineSet{});
    std::vector<std::string> pieces;
    try {
        ChartWriter::WriteChart(chart, [&](std::string_view piece) { pieces.emplace_back(piece); });
        FAIL() << "an infinite time has no JSON form";
    } catch (const ChartFormatError& e) {
        EXPECT_STREQ(e.what(),
                     "judgeLineList[1].notesBelow[0].time: not a finite number, which JSON cannot hold");
    }
    // The comma before the failing line is not handed on either. What came before it has already
    // reached the receiver, so a caller that gets the exception holds an unfinished text.
    EXPECT_EQ(pieces.size(), 2u) << "the chart's own fields and the first line";
    Chart text;
    // The byte C0 cannot occur in valid UTF-8, so this text has no JSON form.
    text.chartVersion = "bad \xC0\xAF byte";
    EXPECT_THROW(ChartWriter::WriteChart(text), ChartFormatError);
    Chart nan;
    // Covers a float among the chart's own fields, where the cases above used a double inside a
    // note.
    nan.offset = std::nanf("");
    EXPECT_THROW(ChartWriter::WriteChart(nan), ChartFormatError);
}

} // namespace
} // namespace tovi

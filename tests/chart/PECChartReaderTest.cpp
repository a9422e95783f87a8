// The PEC reader: commands and their unit conversions, completed start values and closing
// events, bad rows reported and skipped, whole-read failures and the line file; every read both
// from the whole text and from the text in pieces.
#include "chart/PECChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "engine/Files.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;
// The speed expected of a note whose "#" row leaves the plain scale; a scale of 2 doubles it.
constexpr float kSpeed = 12.0f / 7.0f;

// What one read produced: the chart and the rows it reported as bad, kept together so that two
// ways of reading can be compared.
struct Read {
    Chart chart;
    std::vector<PECBadRow> bad;
};

// A text handed out at most `piece` bytes at a time.
class PiecesOf final : public TextPieces {
public:
    // Keeps its own copy of the text, so a temporary may be passed. A piece of 0 would make Read
    // hand out nothing at all.
    PiecesOf(std::string text, size_t piece) : text_(std::move(text)), piece_(piece) {}

    // Starts over from the first byte and counts the call, which lets a test check how many passes
    // a read makes over the text.
    void Rewind() override {
        at_ = 0;
        ++rewinds_;
    }
    size_t Read(char* into, size_t room) override {
        // The smallest of the room offered, the piece size and what is left. With a piece of 3,
        // "0\nbp 0 120" comes out as "0\nb", "p 0", " 12", "0", and after that the size is 0.
        const size_t size = std::min({room, piece_, text_.size() - at_});
        std::copy_n(text_.data() + at_, size, into);
        at_ += size;
        return size;
    }
    int rewinds() const { return rewinds_; }

private:
    std::string text_;
    size_t piece_;
    // Stays at or below text_.size(), because Read adds no more than the remainder; the unsigned
    // subtraction there depends on it.
    size_t at_{0};
    int rewinds_{0};
};

// A template, so that the same hooks serve both a string_view and a PiecesOf.
template <class Text>
Read ReadPECFrom(Text& text, const std::optional<std::string>& lineCsv) {
    Read read;
    PECReadHooks hooks;
    // Collects into the local result by reference, so the hook is good for the length of this
    // call. If the read throws, the rows gathered so far are lost with it.
    hooks.onBadRow = [&](const PECBadRow& row) { read.bad.push_back(row); };
    // A fixed size stands in for opening the picture: /levels/song need not exist, and the scales
    // derived from the line file are predictable.
    hooks.imageSize = [](const std::string&) { return PECImageSize{400, 20}; };
    read.chart = PECChartReader::ReadPECChart(text, std::string("/levels/song"), lineCsv, hooks);
    return read;
}

// The failure of a read, "" for none.
template <class Step>
std::string FailureOf(Step step) {
    // Catches Error and what derives from it; any other exception passes through to the test
    // framework.
    try {
        step();
    } catch (const Error& e) {
        return e.Describe();
    }
    return "";
}

// Read whole, and read in pieces of a few bytes, which must give the same chart, rows and
// failure.
Read ReadPEC(const std::string& text, const std::optional<std::string>& lineCsv = std::nullopt) {
    const std::string_view view(text);
    Read read;
    // When the read throws, the assignment does not happen and read keeps its default value. The
    // same holds for inPieces, so after a failure the comparisons below set two empty results side
    // by side.
    const std::string whole = FailureOf([&] { read = ReadPECFrom(view, lineCsv); });
    // Three bytes are shorter than most rows, so commands, numbers and line ends are cut in many
    // places.
    PiecesOf pieces(text, 3);
    Read inPieces;
    const std::string piecewise = FailureOf([&] { inPieces = ReadPECFrom(pieces, lineCsv); });
    EXPECT_EQ(piecewise, whole) << text;
    EXPECT_EQ(inPieces.chart, read.chart) << text;
    EXPECT_EQ(inPieces.bad, read.bad) << text;
    // The failure was turned into text for the comparison. Reading once more lets the caller see
    // the original exception instead of an empty chart.
    if (!whole.empty()) {
        // Raises the failure again, as it was.
        ReadPECFrom(view, lineCsv);
    }
    return read;
}

// A chart at 120 bpm with the given rows after its tempo row.
Read ReadRows(const std::string& rows) {
    // The offset and tempo rows come first, so the rows given here start at row 3, and at 120 bpm
    // a beat is 0.5 s.
    return ReadPEC("0\nbp 0.00 120\n" + rows);
}

std::string ReadFailure(const std::string& text, const std::optional<std::string>& lineCsv = std::nullopt) {
    return FailureOf([&] { ReadPEC(text, lineCsv); });
}

TEST(PECChartReader, ReadsTheFixture) {
    const Read read = ReadPEC(ReadAllText(std::string(TOVI_FIXTURES) + "/basic.pec"));
    const Chart& chart = read.chart;
    EXPECT_TRUE(read.bad.empty());
    EXPECT_EQ(chart.chartVersion, "PEC");
    EXPECT_EQ(chart.offset, -0.15f);
    EXPECT_EQ(chart.numOfNotes, 3);
    // The list runs up to the highest line number used, so numbers 0 to 3 give four lines.
    ASSERT_EQ(chart.judgeLineList.size(), 4u) << "line 3 is used only by a speed row";
    // Tempo, start beat and start in seconds: four beats at 120 bpm take 2 s, so 60 bpm begins at
    // beat 4 and 2 s.
    const std::vector<BpmGroup> tempo = {{120, 0, 0}, {60, 4, 2}};
    for (const JudgeLineSet& line : chart.judgeLineList) {
        EXPECT_EQ(line.bpm, tempo);
    }

    const JudgeLineSet& line = chart.judgeLineList[0];
    // A speed row gives just a start, so an event ends where the next one begins and the last is
    // stretched to 9999 s.
    EXPECT_EQ(line.speedEvents, (std::vector<SpeedEvent>{{0, 2, 7}, {2, 9999, 14}}));
    // A moving event takes its start value from the end of the one before it, here 0. The closing
    // event then holds the last value, -9, from 6 s to 9999 s.
    EXPECT_EQ(line.moveXEvents, (LayeredEvents{{ValueSet(0, 0, 0, 0), ValueSet(2, 6, 0, -9, Ease::OutSine),
                                                ValueSet(6, 9999, -9, -9)}}));
    EXPECT_EQ(line.moveYEvents, (LayeredEvents{{ValueSet(0, 0, 0, 0), ValueSet(2, 6, 0, -5, Ease::OutSine),
                                                ValueSet(6, 9999, -5, -5)}}));
    EXPECT_EQ(line.rotateEvents,
              (LayeredEvents{{ValueSet(0, 0, 0, 0), ValueSet(2, 6, 0, -90), ValueSet(6, 9999, -90, -90)}}));
    EXPECT_EQ(line.alphaEvents,
              (LayeredEvents{{ValueSet(0, 0, 0, 0), ValueSet(2, 6, 0, 1), ValueSet(6, 9999, 1, 1)}}));

    ASSERT_EQ(line.notesAbove.size(), 1u);
    const NoteData& hold = line.notesAbove[0];
    EXPECT_EQ(hold.type, NoteType::Hold);
    EXPECT_EQ(hold.time, 2.0);
    EXPECT_EQ(hold.holdTime, 4.0);
    EXPECT_EQ(hold.positionX, 4.45f);
    EXPECT_EQ(hold.speed, kSpeed);
    EXPECT_EQ(hold.size, 1.0f);
    EXPECT_EQ(hold.alpha, 1.0f);
    EXPECT_EQ(hold.visibleTime, 999999.0f);
    EXPECT_FALSE(hold.isFake);

    ASSERT_EQ(line.notesBelow.size(), 1u);
    const NoteData& click = line.notesBelow[0];
    EXPECT_EQ(click.type, NoteType::Click);
    EXPECT_EQ(click.positionX, -4.45f);
    EXPECT_TRUE(click.isFake);
    EXPECT_EQ(click.speed, kSpeed) << "\"# abc\" keeps the plain scale";
    EXPECT_EQ(click.size, 2.0f);

    const NoteData& flick = chart.judgeLineList[1].notesAbove.at(0);
    EXPECT_EQ(flick.type, NoteType::Flick);
    // Beat 4 is at 2 s and the remaining two beats last 1 s each at 60 bpm: 2 + 2 * 1 = 4.
    EXPECT_EQ(flick.time, 4.0) << "beat 6 under the second tempo";
    EXPECT_EQ(flick.speed, 2 * 12.0f / 7.0f);

    // Lines without events get the defaults: at the centre, unrotated, transparent, speed 1.
    const JudgeLineSet& bare = chart.judgeLineList[2];
    const LayeredEvents still = {{ValueSet(0, 9999, 0, 0)}};
    EXPECT_EQ(bare.moveXEvents, still);
    EXPECT_EQ(bare.moveYEvents, still);
    EXPECT_EQ(bare.rotateEvents, still);
    EXPECT_EQ(bare.alphaEvents, still);
    EXPECT_EQ(bare.speedEvents, (std::vector<SpeedEvent>{{0, 9999, 1}}));
    EXPECT_EQ(chart.judgeLineList[3].speedEvents, (std::vector<SpeedEvent>{{0, 9999, 1}}));
    EXPECT_FALSE(bare.useCustom);
}

// Shows the units: x runs from 0 to 2048 onto -9 to 9, a y of 1400 becomes 5, angles change sign
// and an alpha of 255 becomes 1. A lone event is itself stretched to 9999 s, whereas several
// events are followed by a separate closing one.
TEST(PECChartReader, SingleRowsAndTheirCompletion) {
    const struct {
        std::string rows;
        LayeredEvents JudgeLineSet::*list;
        std::vector<ValueSet> events;
    } cases[] = {
        {"cp 0 0 2048 1400", &JudgeLineSet::moveXEvents, {ValueSet(0, 9999, 9, 9)}},
        {"cp 0 0 2048 1400", &JudgeLineSet::moveYEvents, {ValueSet(0, 9999, 5, 5)}},
        // A first move with no position before it jumps to its target when it starts.
        {"cm 0 4 8 0 1400 5", &JudgeLineSet::moveXEvents, {ValueSet(2, 9999, -9, -9, Ease::InQuad)}},
        {"cr 0 0 4 90 1", &JudgeLineSet::rotateEvents, {ValueSet(0, 9999, -90, -90)}},
        {"cf 0 4 8 255", &JudgeLineSet::alphaEvents, {ValueSet(2, 9999, 1, 1)}},
        {"ca 0 0 255", &JudgeLineSet::alphaEvents, {ValueSet(0, 9999, 1, 1)}},
        // Rows out of time order are sorted; the later start takes the earlier end.
        {"cf 0 4 6 0\nca 0 0 255",
         &JudgeLineSet::alphaEvents,
         {ValueSet(0, 0, 1, 1), ValueSet(2, 3, 1, 0), ValueSet(3, 9999, 0, 0)}},
        // Equal start times keep row order.
        {"cd 0 2 10\ncd 0 2 20",
         &JudgeLineSet::rotateEvents,
         {ValueSet(1, 1, -10, -10), ValueSet(1, 1, -20, -20), ValueSet(1, 9999, -20, -20)}},
    };
    for (const auto& c : cases) {
        const Read read = ReadRows(c.rows);
        EXPECT_TRUE(read.bad.empty()) << c.rows;
        EXPECT_EQ(read.chart.judgeLineList[0].*c.list, LayeredEvents{c.events}) << c.rows;
    }
    EXPECT_EQ(ReadRows("cv 0 4 7").chart.judgeLineList[0].speedEvents,
              (std::vector<SpeedEvent>{{2, 9999, 7}}))
        << "a single speed event keeps its start: nothing before 2 s";
}

TEST(PECChartReader, OffsetAndTempoRows) {
    // A first row that is not a number counts as an offset of 0 and does not fail the read.
    EXPECT_EQ(ReadPEC("abc\nbp 0 120\n").chart.offset, 0.0f);
    // The offset is in milliseconds.
    EXPECT_EQ(ReadPEC("250\nbp 0 120\n").chart.offset, 0.25f);
    // A lone tempo's own start beat is ignored: beat 4 at 120 bpm is 2 s.
    const Chart lone = ReadPEC("0\nbp 2.00 120\nn1 0 4 0 1 0\n# 1\n& 1").chart;
    EXPECT_EQ(lone.judgeLineList[0].notesAbove.at(0).time, 2.0);
    // Tempo rows may come after the commands that need them, and in any order.
    const Chart late = ReadPEC("0\nn1 0 6 0 1 0\n# 1\n& 1\nbp 4 60\nbp 0 120 x").chart;
    // Beats 0 to 4 at 120 bpm take 2 s and beats 4 to 6 at 60 bpm take 2 s more. The extra "x"
    // after the second tempo is ignored.
    EXPECT_EQ(late.judgeLineList[0].notesAbove.at(0).time, 4.0);
    EXPECT_EQ(late.judgeLineList[0].bpm, (std::vector<BpmGroup>{{120, 0, 0}, {60, 4, 2}}));
    // Without a tempo row every time is 0 and the lines have no tempo list.
    const Chart none = ReadPEC("0\nno tempo here\nn1 0 6 0 1 0\n# 1\n& 1").chart;
    // "no tempo here" is there to fill the second row, which must have at least three fields even
    // when it is not a tempo.
    EXPECT_TRUE(none.judgeLineList[0].bpm.empty());
    EXPECT_EQ(none.judgeLineList[0].notesAbove.at(0).time, 0.0);
}

// A value too small for a float becomes 0, one too large is refused. The carriage return is
// accepted because it is what a Windows line end leaves on the last field.
TEST(PECChartReader, NumberSyntax) {
    const struct {
        std::string field;
        bool reads;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},  {"+1.5", true, 1.5f}, {"-.5", true, -0.5f},  {"2.", true, 2.0f},
        {"1e1", true, 10.0f}, {"3\r", true, 3.0f},  {"1e-60", true, 0.0f}, {"abc", false, 0},
        {"0x10", false, 0},   {"inf", false, 0},    {"nan", false, 0},     {"1,5", false, 0},
        {"1e60", false, 0},   {"--1", false, 0},    {"+-1", false, 0},     {"", false, 0},
    };
    for (const auto& c : cases) {
        // The speed value is used as the probe because it reaches the chart without conversion.
        // For the empty field the row ends in a space, and the value counts as missing.
        const Read read = ReadRows("cv 0 0 " + c.field);
        if (c.reads) {
            EXPECT_TRUE(read.bad.empty()) << c.field;
            EXPECT_EQ(read.chart.judgeLineList[0].speedEvents.at(0).value, c.value) << c.field;
        } else {
            EXPECT_EQ(read.bad.size(), 1u) << c.field;
        }
    }
}

// Fields are counted from 0 with the command itself as field 0, so in "cv 0 x 1" the "x" is field
// 2. A note needs a "#" row and then an "&" row, in that order.
TEST(PECChartReader, BadRowsAreReportedAndSkipped) {
    const struct {
        std::string rows;
        std::string message;
    } cases[] = {
        {"cv 0 x 1", "field 2 \"x\" is not a number"},
        {"cv 0 1", "field 3 is missing"},
        {"cv -1 0 1", "line number -1 is outside 0 ... 99"},
        {"cv 1.0 0 1", "field 1 \"1.0\" is not a whole number"},
        {"cm 0 0 1 0 0 x", "easing \"x\" is not a whole number"},
        {"cm 0 0 1 0 0", "field 6 is missing"},
        {"cr 0 0 1 5 1.5", "easing \"1.5\" is not a whole number"},
        {"n1 0 1 0 1 x\n# 1\n& 1", "field 5 \"x\" is not a whole number"},
        {"n1 0 1 0 1 0\n& 1\n# 1", "must hold \"#\""},
        {"n1 0 1 0 1 0\n# 1", "must hold \"&\""},
        {"n1 0 1 0 1 0", "must hold \"#\""},
        {"n", "the note kind is missing"},
    };
    for (const auto& c : cases) {
        // The extra speed row comes directly after the bad rows. Where a note lacks its "#" or "&"
        // row, this row stands in that place and must still be read as a command of its own.
        const Read read = ReadRows(c.rows + "\ncv 0 0 3");
        // One report per case, also for notes with rows in the wrong order: their leftover "#" and
        // "&" rows are not reported a second time.
        ASSERT_EQ(read.bad.size(), 1u) << c.rows;
        const PECBadRow& bad = read.bad[0];
        EXPECT_EQ(bad.row, 3u);
        // The report quotes the note row alone. With no line break in the case, find gives npos
        // and substr takes the whole text.
        EXPECT_EQ(bad.text, c.rows.substr(0, c.rows.find('\n')));
        EXPECT_NE(bad.message.find(c.message), std::string::npos) << bad.message;
        EXPECT_EQ(bad.Describe(), "Read error at line : " + bad.text + ",Ex : " + bad.message);
        EXPECT_EQ(read.chart.numOfNotes, 0) << c.rows;
        // The row contributes nothing; the read goes on past it.
        EXPECT_EQ(read.chart.judgeLineList[0].speedEvents, (std::vector<SpeedEvent>{{0, 9999, 3}})) << c.rows;
    }
}

TEST(PECChartReader, NoteCountMatchesTheNotesKept) {
    std::string rows;
    for (int i = 0; i < 10; ++i) {
        // Kind 2 has one more field than the others, which moves the later ones along: its side
        // field is 0 where the other kinds have 1. The check below therefore adds both note lists
        // together. The row for i = 6 is the bad one.
        rows += "n" + std::to_string(1 + i % 4) + " 0 " + (i == 6 ? "bad" : std::to_string(i)) + " 0 1 0 " +
                (i % 4 == 1 ? "0 " : "") + "\n# 1\n& 1\n";
    }
    const Read read = ReadRows(rows);
    EXPECT_EQ(read.bad.size(), 1u);
    EXPECT_EQ(read.chart.numOfNotes, 9);
    const JudgeLineSet& line = read.chart.judgeLineList[0];
    EXPECT_EQ(line.notesAbove.size() + line.notesBelow.size(), 9u);
}

// These stop the read with an exception instead of a reported row. A line number shows the
// difference: -1 spoils its own row, while 100 fails the whole chart, even on a row with a command
// such as "copy".
TEST(PECChartReader, WholeReadFailures) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "at least two rows"},
        {"0\nab c", "the second row needs at least three fields"},
        {"0\nbp 0 x", "tempo row 2: field 2 \"x\" is not a number"},
        {"0\nbp 0 0", "tempo row 2: a tempo of 0"},
        {"0\nbp 0 120\ncv 100 0 1", "line number 100 is above the largest a PEC chart may use, 99"},
        {"0\nbp 0 120\ncopy 250", "line number 250"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ReadFailure(c.text).find(c.message), std::string::npos)
            << c.text << " -> " << ReadFailure(c.text);
    }
    // Line 99 is the largest that reads.
    EXPECT_EQ(ReadRows("cv 99 0 1").chart.judgeLineList.size(), 100u);
}

TEST(PECChartReader, LineFileGivesPicturesAndScales) {
    const std::string lineCsv = ReadAllText(std::string(TOVI_FIXTURES) + "/line.csv");
    const Chart chart = ReadPEC("0\nbp 0 120\ncv 1 0 1", lineCsv).chart;
    const JudgeLineSet& first = chart.judgeLineList[0];
    ASSERT_TRUE(first.useCustom);
    ASSERT_TRUE(first.customSet.has_value());
    EXPECT_EQ(first.customSet->customLineImage, "/levels/song/line.png");
    EXPECT_EQ(first.customSet->scaleYEvents, (std::vector<ValueSet>{ValueSet(0, 9999, 51.9375f, 51.9375f)}));
    EXPECT_EQ(first.customSet->scaleXEvents, (std::vector<ValueSet>{ValueSet(0, 9999, 2077.5f, 2077.5f)}));
    EXPECT_TRUE(first.customSet->colorEvents.empty());
    const JudgeLineSet& second = chart.judgeLineList[1];
    ASSERT_TRUE(second.customSet.has_value());
    // The second line's factors differ by the picture's proportions: 100 * 400 / 20 = 2000.
    EXPECT_EQ(second.customSet->scaleYEvents.at(0).start, 100.0f) << "a negative height is |t| x 1000";
    EXPECT_EQ(second.customSet->scaleXEvents.at(0).start, 2000.0f);

    // A picture outside the level folder is not opened: the line keeps its own picture.
    const Chart outside =
        ReadPEC("0\nbp 0 120\n", "c.pec,0,../other/line.png,1,1\nc.pec,0,/etc/passwd,1,1").chart;
    EXPECT_FALSE(outside.judgeLineList[0].useCustom);

    // Empty rows are skipped but counted, hence row 2 for the second case. Fields count from 0, so
    // the "x" after the picture name is field 3.
    const struct {
        std::string lineCsv;
        std::string message;
    } failures[] = {
        {"c.pec,0,line.png,1", "line file row 1: needs five fields"},
        {"\nc.pec,5,line.png,1,1", "line file row 2: line 5 is not in the chart"},
        {"c.pec,0,line.png,x,1", "line file row 1: field 3 \"x\" is not a number"},
    };
    for (const auto& f : failures) {
        EXPECT_NE(ReadFailure("0\nbp 0 120\n", f.lineCsv).find(f.message), std::string::npos)
            << ReadFailure("0\nbp 0 120\n", f.lineCsv);
    }
}

TEST(PECChartReader, LineFilePictureThatCannotBeReadFailsTheRead) {
    try {
        // Called without the hooks of ReadPECFrom, whose made-up picture size would hide the
        // failure; the reader has to open the picture itself to learn its size.
        PECChartReader::ReadPECChart("0\nbp 0 120\n", std::string("/nonexistent-level"),
                                     std::string("c.pec,0,line.png,1,1"));
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-level/line.png"), std::string::npos) << e.what();
    }
}

TEST(PECChartReader, RowsAcrossManyPiecesReadAsWhole) {
    // Megabytes of rows, so the buffer of rows is read again and again, rows and notes are cut
    // where it ends, and one row is longer than the buffer.
    std::string text = "150\nbp 0 120\nbp 16 90\n";
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        // Kind 2 carries an end half a beat after its start, the others have no such field.
        text += "n" + std::to_string(1 + i % 4) + " " + std::to_string(i % 7) + " " + n + " " +
                (i % 4 == 1 ? n + ".5 " : "") + "12 " + std::to_string(1 + i % 2) + " 0\n# 1.5\n& 0.8\n";
        text +=
            "cm " + std::to_string(i % 3) + " " + n + " " + n + ".5 100 200 " + std::to_string(i % 30) + "\n";
        if (i == 20000) {
            // The 3 MiB row is an unknown command and is not reported. The row after it is, as its
            // beat is not a number.
            text += "junk " + std::string(3 << 20, 'x') + "\ncv 0 x 1\n";
        }
    }
    // Ends the text in the middle of a note: its "&" row is missing, so it is the second reported
    // row and is left out of the 40000 notes.
    text += "n1 0 5 0 1 0\n# 1";
    // 64 KiB is far below the length of the long row and 4 MiB is above it.
    for (const size_t piece : {size_t{1} << 16, size_t{1} << 22}) {
        // A fresh source for each size, so that its rewind count starts at 0.
        PiecesOf pieces(text, piece);
        const Read inPieces = ReadPECFrom(pieces, std::nullopt);
        const std::string_view view(text);
        const Read whole = ReadPECFrom(view, std::nullopt);
        EXPECT_EQ(inPieces.chart, whole.chart) << piece;
        EXPECT_EQ(inPieces.bad, whole.bad) << piece;
        ASSERT_EQ(whole.bad.size(), 2u);
        EXPECT_EQ(whole.chart.numOfNotes, 40000);
        // Once for the first rows, then the tempo rows, then the rest.
        EXPECT_EQ(pieces.rewinds(), 3) << piece;
    }
}

// Spaces around the number are allowed, and a whole number outside the known easings, such as -3
// or 30, falls back to Linear. Text that is not a whole number throws, which in a chart shows up
// as a bad row.
TEST(PECChartReader, ParseEase) {
    const struct {
        std::string text;
        Ease ease;
    } cases[] = {
        {"0", Ease::Linear},       {"1", Ease::Linear},        {"-3", Ease::Linear},
        {"30", Ease::Linear},      {"2", Ease::OutSine},       {"3", Ease::InSine},
        {" 7 ", Ease::InOutQuad},  {"12", Ease::InOutCubic},   {"17", Ease::InExpo},
        {"20", Ease::OutBack},     {"23", Ease::InOutBack},    {"26", Ease::OutBounce},
        {"28", Ease::InOutBounce}, {"29", Ease::InOutElastic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PECChartReader::ParseEase(c.text), c.ease) << c.text;
    }
    EXPECT_THROW(PECChartReader::ParseEase("abc"), ChartFormatError);
    EXPECT_THROW(PECChartReader::ParseEase("2.5"), ChartFormatError);
}

} // namespace
} // namespace tovi

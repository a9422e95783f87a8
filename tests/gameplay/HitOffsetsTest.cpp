// The timing of hits: which judgements time a tap, their mean and spread, and when the music
// offset is worth shifting.
#include "gameplay/HitOffsets.hpp"

#include "gameplay/JudgementRecord.hpp"
#include "gameplay/PlayStatus.hpp"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

// Checks the path of a tap's timing from a judgement to the suggested music offset. ApplyJudgement
// stores an offset for taps on clicks and holds that were not missed, turning seconds into
// milliseconds with early hits negative. HitOffsets keeps them in storage reserved before play, so
// each test here that adds values calls Reserve first. SummarizeHitErrors, SuggestedOffsetShift
// and HitErrorHistogram then work on plain lists of such offsets.
TEST(HitOffsets, OnlyTappedGradesOfClicksAndHoldsAreTimed) {
    struct Case {
        JudgementRecord::Kind kind;
        NoteType type;
        HitACC grade;
        bool timed;
    };
    using K = JudgementRecord::Kind;
    const Case cases[] = {
        {K::Judged, NoteType::Click, HitACC::Perfect, true},
        {K::Judged, NoteType::Click, HitACC::Good, true},
        {K::Judged, NoteType::Click, HitACC::Bad, true},
        {K::Judged, NoteType::Click, HitACC::Miss, false},
        {K::Judged, NoteType::Hold, HitACC::Good, true},
        {K::Judged, NoteType::Hold, HitACC::Miss, false},
        {K::Judged, NoteType::Drag, HitACC::Perfect, false},
        {K::Judged, NoteType::Flick, HitACC::Perfect, false},
        {K::HoldTap, NoteType::Hold, HitACC::Perfect, false},
        {K::ComboBreak, NoteType::Hold, HitACC::Miss, false},
    };
    for (const Case& c : cases) {
        PlayStatus state;
        state.hitOffsets.Reserve(4);
        JudgementRecord record;
        record.kind = c.kind;
        record.type = c.type;
        record.grade = c.grade;
        record.offset = -0.0125f;
        ApplyJudgement(state, record);
        EXPECT_EQ(IsTimedHit(record), c.timed);
        // Stops the test on a wrong count, so that last is not read from an empty list below.
        ASSERT_EQ(state.hitOffsets.values().size(), c.timed ? 1u : 0u);
        if (c.timed) {
            EXPECT_FLOAT_EQ(state.hitOffsets.last(), -12.5f) << "ms, early negative";
        }
    }
}

TEST(HitOffsets, NeverGrowsPastTheRoomMadeBeforePlay) {
    HitOffsets offsets;
    offsets.Reserve(2);
    const float* const storage = offsets.values().data();
    offsets.Add(1);
    offsets.Add(2);
    // The third value finds no room and is dropped: the storage stays where it was and last is
    // still 2.
    offsets.Add(3);
    ASSERT_EQ(offsets.values().size(), 2u);
    EXPECT_EQ(offsets.values().data(), storage);
    EXPECT_EQ(offsets.last(), 2);
}

TEST(HitOffsets, MeanSpreadAndTheSuggestedShift) {
    struct Case {
        std::vector<float> offsets;
        double mean;
        double sd;
        double shift;
    };
    // A shift needs at least 20 hits and a mean more than 10 ms from zero. It is the negated mean
    // in seconds: 12 ms late gives -0.012. The spread divides by the number of hits: for 10, 20
    // and 30 it is the square root of 200 / 3, about 8.165.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{10, 20, 30}, 20, 8.16496580927726, 0},         // too few hits to tell
        {std::vector<float>(20, 10.0f), 10, 0, 0},       // 10 ms exactly is close enough
        {std::vector<float>(20, 12.0f), 12, 0, -0.012},  // late: the offset goes down
        {std::vector<float>(25, -30.0f), -30, 0, 0.030}, // early: up
        {std::vector<float>(19, 50.0f), 50, 0, 0},       // one hit short
    };
    for (const Case& c : cases) {
        const HitErrorSummary summary = SummarizeHitErrors(c.offsets);
        EXPECT_EQ(summary.count, c.offsets.size());
        EXPECT_NEAR(summary.meanMs, c.mean, 1e-9);
        EXPECT_NEAR(summary.sdMs, c.sd, 1e-9);
        EXPECT_NEAR(SuggestedOffsetShift(summary), c.shift, 1e-9);
    }
}

TEST(HitOffsets, TheHistogramSpansTheWindowAndKeepsStraysAtItsEdges) {
    // Four bins of 100 ms over -200 ... 200 ms.
    const std::vector<float> offsets = {-250, -200, -100.5f, -0.5f, 0, 99.9f, 100, 199.9f, 200, 400};
    std::array<int, 4> bins{};
    HitErrorHistogram(offsets, 200, bins);
    // A value on a border belongs to the bin above it, so 0 falls in the third and 100 in the
    // fourth. -250 is put in the first bin, and 200 and 400 in the last, so all ten offsets are
    // counted.
    EXPECT_EQ(bins, (std::array<int, 4>{3, 1, 2, 4}));
}

} // namespace
} // namespace tovi

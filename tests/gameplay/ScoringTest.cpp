// Score, accuracy and their display texts.
#include "gameplay/Scoring.hpp"

#include "engine/NumberFormat.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tovi {
namespace {

// Puts fixed plays through the scoring functions and compares the results. The score table feeds
// hit weight, longest combo and note count to CalculateScore. The accuracy test passes judgement
// counts through Accuracy into FormatAccuracy, and the last test gives FormatFixed values at a
// rounding edge. The tests share no state.
struct ScoreCase {
    float hitWeight;
    int32_t maxCombo;
    int32_t notes;
    bool hyper;
    int32_t expected;
};

TEST(Scoring, CalculateScore) {
    // Without hyper the weight earns up to 900000 and the combo up to 100000: 50 and 20 of 100
    // notes give 450000 + 20000. With hyper the expected scores are the weight's share of the full
    // million, so 96 of 100 gives 960000.
    const ScoreCase cases[] = {
        {90 + 10 * 0.6f, 100, 100, false, 964000},
        {90 + 10 * 0.6f, 100, 100, true, 960000},
        {100, 100, 100, false, 1000000},
        {100, 100, 100, true, 1000000},
        {0, 0, 100, false, 0},
        {50, 20, 100, false, 470000},
        {1, 1, 3, false, 333333},
        {0, 0, 0, false, 0}, // no real notes: nothing to divide
        {0, 0, 0, true, 0},
    };
    for (const ScoreCase& c : cases) {
        EXPECT_EQ(CalculateScore(c.hitWeight, c.maxCombo, c.notes, c.hyper), c.expected)
            << c.hitWeight << " " << c.maxCombo << " / " << c.notes << (c.hyper ? " hyper" : "");
    }
}

TEST(Scoring, AccuracyAndItsText) {
    EXPECT_FLOAT_EQ(Accuracy({90, 10, 0, 0}), 0.96f);
    EXPECT_EQ(FormatAccuracy(Accuracy({90, 10, 0, 0})), "96.00%");
    EXPECT_EQ(FormatAccuracy(Accuracy({})), "100.00%") << "nothing judged yet";
    EXPECT_EQ(FormatAccuracy(Accuracy({0, 0, 1, 1})), "0.00%");
    // The second count weighs 0.6: (2 + 0.6) / 3 is 0.8667.
    EXPECT_EQ(FormatAccuracy(Accuracy({2, 1, 0, 0})), "86.67%");
    EXPECT_EQ(FormatScore(964000), "0964000");
    EXPECT_EQ(FormatScore(0), "0000000");
    EXPECT_EQ(FormatScore(1000000), "1000000");
}

TEST(NumberFormat, RoundsHalvesAwayFromZeroOnTheExactValue) {
    // 12.125 is exact in binary, so it is a true half. -0.001 rounds to zero and must lose its
    // minus sign.
    const std::pair<double, const char*> two[] = {
        {12.125, "12.13"},
        {-12.125, "-12.13"},
        {0.005, "0.01"} /* 0.005 is stored just above */,
        {0.015, "0.01"} /* stored just below */,
        {99.995, "100.00"},
        {-0.001, "0.00"},
        {0, "0.00"},
        {1e20, "100000000000000000000.00"},
    };
    for (const auto& [value, text] : two) {
        EXPECT_EQ(FormatFixed(value, 2), text) << value;
    }
    EXPECT_EQ(FormatFixed(0.5, 3), "0.500");
    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    EXPECT_EQ(FormatFixed(std::nan(""), 2), "NaN");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), "-Infinity");
}

} // namespace
} // namespace tovi

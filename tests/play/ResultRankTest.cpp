// The rank rules in their order: all Perfect or a full score, then a full combo, then the score
// grades.
#include "play/ResultRank.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(ResultRank, FirstRuleThatHoldsWins) {
    struct Case {
        int32_t perfect, good, bad, miss, score;
        Rank rank;
    };
    const Case cases[] = {
        {500, 0, 0, 0, 999999, Rank::tovi}, // every judged note Perfect, whatever the score
        {0, 0, 0, 0, 0, Rank::tovi},        // nothing judged counts as all Perfect
        {499, 0, 0, 1, 1000000, Rank::tovi}, {480, 20, 0, 0, 985000, Rank::fc},
        {400, 100, 0, 0, 850000, Rank::fc}, // a full combo outranks the score grades
        {479, 20, 0, 1, 985000, Rank::v},    {450, 40, 9, 1, 960000, Rank::v},
        {450, 40, 9, 1, 959999, Rank::s},    {450, 40, 9, 1, 920000, Rank::s},
        {450, 40, 9, 1, 919999, Rank::a},    {450, 40, 9, 1, 880000, Rank::a},
        {450, 40, 9, 1, 879999, Rank::b},    {450, 40, 9, 1, 820000, Rank::b},
        {450, 40, 9, 1, 819999, Rank::c},    {450, 40, 9, 1, 700000, Rank::c},
        {450, 40, 9, 1, 699999, Rank::f},    {0, 0, 0, 12, 0, Rank::f},
    };
    for (const Case& c : cases) {
        const int32_t noteCount = c.perfect + c.good + c.bad + c.miss;
        EXPECT_EQ(RankName(RankOf(noteCount, c.perfect, c.good, c.score)), RankName(c.rank))
            << c.perfect << " " << c.good << " " << c.bad << " " << c.miss << " " << c.score;
    }
}

// A play that judged nothing (a section between notes, a chart of fake notes) shows 1,000,000 and
// earns no rank; any judged note gives the rank the rules give.
TEST(ResultRank, APlayThatJudgedNoNoteHasNone) {
    EXPECT_EQ(PlayRank(0, 0, 0, 1000000), std::nullopt);
    EXPECT_EQ(PlayRank(0, 0, 0, 0), std::nullopt);
    EXPECT_EQ(PlayRank(1, 1, 0, 1000000), Rank::tovi);
    EXPECT_EQ(PlayRank(2, 1, 0, 500000), Rank::f);
}

} // namespace
} // namespace tovi

// Tempo lists: sorting and start seconds, and the cursor giving exactly the seconds of
// Utils::GetTimeFromBeat.
#include "chart/TempoList.hpp"

#include "chart/TimingUtils.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tovi {
namespace {

// Equal as bits, so that NaN results must match too.
bool SameSeconds(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

TEST(TempoList, SortsAndTimesGroups) {
    std::vector<BpmGroup> groups = {{60, 4, 0}, {120, 0, 0}, {240, 8, 0}, {90, 4, 0}};
    SortAndTimeTempoList(groups);
    const std::vector<BpmGroup> expected = {{120, 0, 0}, {60, 4, 2}, {90, 4, 2}, {240, 8, 2 + 4 * 60.0 / 90}};
    EXPECT_EQ(groups, expected) << "sorted by beat, file order kept among equal beats";

    // The first tempo counts from beat 0, not from its own start.
    std::vector<BpmGroup> late = {{120, 2, 0}, {60, 4, 0}};
    SortAndTimeTempoList(late);
    EXPECT_EQ(late[1].time, 2.0);
}

TEST(TempoList, CursorMatchesTheScan) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> tempo(30, 300);
    std::vector<std::vector<BpmGroup>> lists = {
        {},
        {{120, 8, 0}},
        {{120, 0, 0}, {60, 4, 2}},
        {{120, 0, 0}, {60, 4, 2}, {90, 4, 2}, {200, 4, 2}, {75, 9, 0}},
        // Not sorted, and with a NaN beat: the cursor must fall back to the scan.
        {{120, 0, 0}, {60, 8, 4}, {90, 2, 1}},
        {{120, 0, 0}, {60, nan, 4}, {90, 2, 1}},
        {{-120, 0, 0}, {60, 4, -2}},
    };
    std::vector<BpmGroup> many;
    for (int i = 0; i < 300; ++i) {
        many.push_back({tempo(random), static_cast<float>(i / 3) * 1.5f, 0});
    }
    SortAndTimeTempoList(many);
    lists.push_back(many);

    std::uniform_real_distribution<float> beat(-20, 500);
    for (const std::vector<BpmGroup>& list : lists) {
        const TempoCursor cursor(list);
        std::vector<float> beats = {0, -0.0f, 4, 8, 2, 9, 1.5f, 150, nan, inf, -inf, 1e30f, -1e30f};
        for (const BpmGroup& group : list) {
            beats.push_back(group.beat);
            beats.push_back(std::nextafter(group.beat, inf));
            beats.push_back(std::nextafter(group.beat, -inf));
        }
        for (int i = 0; i < 2000; ++i) {
            beats.push_back(beat(random));
        }
        for (const float b : beats) {
            ASSERT_TRUE(SameSeconds(cursor.Seconds(b), Utils::GetTimeFromBeat(b, list)))
                << "beat " << b << " over " << list.size() << " groups: " << cursor.Seconds(b) << " vs "
                << Utils::GetTimeFromBeat(b, list);
        }
    }
}

} // namespace
} // namespace tovi

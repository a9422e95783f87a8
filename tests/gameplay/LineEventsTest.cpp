// Layer values, tempo selection and speed lookup of a judgement line.
#include "gameplay/LineEvents.hpp"

#include <array>
#include <gtest/gtest.h>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

TEST(LineEvents, LayerStartsAtZeroFollowsEventsAndHoldsEndValues) {
    const std::vector<ValueSet> layer = {{2, 4, 0, 10}, {6, 8, 10, -10}};
    size_t cursor = 0;
    const std::pair<double, float> steps[] = {
        {1.0, 0}, {2.0, 0},  // not started: strictly after the start only
        {3.0, 5}, {5.0, 10}, // held end value between events
        {7.0, 0}, {9.0, -10},
    };
    for (const auto& [now, expected] : steps) {
        EXPECT_FLOAT_EQ(EvaluateLayer(layer, cursor, now), expected) << now;
    }
    EXPECT_EQ(cursor, 1u);
}

TEST(LineEvents, LayersAddUp) {
    const LayeredEvents layers = {{{0, 1, 1, 1}}, {}, {{0, 1, 2, 2}}};
    std::array<size_t, 3> cursors{};
    EXPECT_FLOAT_EQ(EvaluateLayers(layers, cursors, 0.5), 3.0f);
    EXPECT_FLOAT_EQ(EvaluateLayers(layers, cursors, 5), 3.0f);
}

TEST(LineEvents, EasedLayer) {
    const std::vector<ValueSet> layer = {{0, 2, 0, 8, Ease::InQuad}};
    size_t cursor = 0;
    EXPECT_FLOAT_EQ(EvaluateLayer(layer, cursor, 1.0), 2.0f);
}

TEST(LineEvents, TempoBecomesCurrentStrictlyAfterItsTime) {
    const std::vector<BpmGroup> bpm = {{120, 0, 0}, {60, 10, 5.0}, {200, 20, 15.0}};
    EXPECT_EQ(SelectBpm(bpm, 0), 120);
    EXPECT_EQ(SelectBpm(bpm, 5.0), 120);
    EXPECT_EQ(SelectBpm(bpm, 5.0001), 60);
    EXPECT_EQ(SelectBpm(bpm, 15.0), 60);
    EXPECT_EQ(SelectBpm(bpm, 99), 200);
    EXPECT_EQ(SelectBpm(std::vector<BpmGroup>{{90, 8, 3}}, 0), 90);
    EXPECT_EQ(SelectBpm({}, 3), 0);
}

TEST(LineEvents, SpeedIsZeroExactlyOnABoundary) {
    const std::vector<SpeedEvent> speeds = {{0, 5, 1}, {5, 10, 2}};
    EXPECT_EQ(GetSpeed(speeds, 2.5), 1);
    EXPECT_EQ(GetSpeed(speeds, 5.0), 0);
    EXPECT_EQ(GetSpeed(speeds, 7.0), 2);
    EXPECT_EQ(GetSpeed(speeds, 11.0), 0);
}

} // namespace
} // namespace tovi

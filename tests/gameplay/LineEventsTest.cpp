// Layer values, tempo selection and speed lookup of a judgement line.
#include "gameplay/LineEvents.hpp"

#include "RandomEaseShapes.hpp"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <vector>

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

// The walks a line keeps give the layers' sum exactly, as time runs on, stands, or jumps back;
// in every other round events name easing shapes (Bézier curves and slices, and indices that
// name none), which the walks prepare once per event.
TEST(LineEvents, LayerWalksAgreeWithTheLayers) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-5, 5);
    for (int round = 0; round < 50; ++round) {
        const std::vector<EaseShape> shapes =
            testing_shapes::RandomEaseShapes(random, round % 2 == 0 ? 0 : 1 + random() % 3, 0.1f, false);
        LayeredEvents layers(random() % 5);
        for (auto& layer : layers) {
            float t = static_cast<float>(random() % 3) - 1;
            for (int i = static_cast<int>(random() % 12); i > 0; --i) {
                const float end = t + static_cast<float>(random() % 4) * 0.5f;
                ValueSet& event = layer.emplace_back(t, end, value(random), value(random),
                                                     static_cast<Ease>(random() % 31));
                if (!shapes.empty() && random() % 4 != 0) {
                    event.shape = static_cast<int32_t>(random() % (shapes.size() + 2)) - 1;
                }
                t = end + static_cast<float>(random() % 3) * 0.5f;
            }
        }
        std::vector<size_t> cursors(layers.size(), 0);
        LayerWalks walks(layers, shapes);
        double now = -2;
        for (int frame = 0; frame < 300; ++frame) {
            now += frame == 150 ? -4.0 : static_cast<double>(random() % 4) * 0.125;
            ASSERT_EQ(walks.Evaluate(layers, now, shapes), EvaluateLayers(layers, cursors, now, shapes))
                << "round " << round << " now " << now;
        }
    }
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

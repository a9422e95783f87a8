// The scrolled distance and hold area from prefix sums agree with the plain event walk.
#include "gameplay/ScrollDistance.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovi {
namespace {

struct DistanceCase {
    std::vector<SpeedEvent> speeds;
    double now;
    double time;
    float expected;
};

TEST(ScrollDistance, FollowsTheSpeedCurve) {
    const std::vector<SpeedEvent> one = {{0, 10, 2}};
    const std::vector<SpeedEvent> two = {{0, 5, 1}, {5, 10, 2}};
    const DistanceCase cases[] = {
        {one, 1, 3, 2.0f},
        {one, 1, 1, 0.0f},
        {one, 1, 0.5, -0.5f},
        {one, 1, 12, 11.0f}, // the last speed continues past its end
        {two, 6, 8, 2.0f},
        {two, 6, 4, -0.5f}, // an earlier event: only its own remainder to its end
                            // counts
        {two, 1, 7, 4.0f},  // (5 - 1) * 1 + (7 - 5) * 2, halved
        {two, 5, 5, 0.0f},
        {{{2, 4, 3}}, 0, 1, 1.5f}, // before every event: the first speed taken
                                   // backwards
        {{{2, 4, 3}}, 1, 0, -1.5f},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_FLOAT_EQ(ScrollDistanceByWalk(c.speeds, c.now, c.time), c.expected)
            << "now " << c.now << " time " << c.time;
        ScrollDistance line(c.speeds);
        line.SetNow(c.now);
        EXPECT_FLOAT_EQ(line.Distance(c.time), c.expected) << "now " << c.now << " time " << c.time;
    }
}

TEST(ScrollDistance, HoldAreaCoversTheRestOfTheHold) {
    // A hold from 10 s to 12 s under one event of speed 2.
    ScrollDistance line({{0, 9999, 2}});
    line.SetNow(9);
    EXPECT_FLOAT_EQ(line.HoldArea(10, 12), 4.0f);
    line.SetNow(11);
    EXPECT_FLOAT_EQ(line.HoldArea(10, 12), 2.0f);
    line.SetNow(12.5);
    EXPECT_LT(line.HoldArea(10, 12), 0.0f) << "a finished hold has no length left";
    EXPECT_FLOAT_EQ(HoldAreaByWalk(line.speeds(), 9, 10, 12), 4.0f);
}

TEST(ScrollDistance, NoSpeedEventsMeansNoDistance) {
    ScrollDistance line;
    line.SetNow(3);
    EXPECT_EQ(line.Distance(5), 0.0f);
    EXPECT_EQ(line.HoldArea(4, 6), 0.0f);
}

// Speed events as the readers write them (contiguous), with gaps, or overlapping.
std::vector<SpeedEvent> RandomSpeeds(std::mt19937& random, int shape) {
    std::uniform_real_distribution<float> length(0.05f, 6.0f);
    std::uniform_real_distribution<float> value(-1.0f, 8.0f);
    std::vector<SpeedEvent> speeds;
    float t = shape == 1 ? length(random) : 0;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
        const float end = t + length(random);
        speeds.push_back({t, i + 1 == count ? 9999.0f : end, value(random)});
        switch (shape) {
        case 0:
            t = end;
            break; // contiguous
        case 1:
            t = end + (random() % 3) * 0.25f;
            break; // gaps
        default:
            t = end - 0.5f * length(random);
            break; // overlaps
        }
    }
    return speeds;
}

TEST(ScrollDistance, AgreesWithTheWalkOnRandomCurves) {
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        const std::vector<SpeedEvent> speeds = RandomSpeeds(random, round % 3);
        const float span = speeds.back().startTime + 10;
        std::uniform_real_distribution<double> moment(-2.0, span);
        ScrollDistance line(speeds);
        double now = 0;
        for (int frame = 0; frame < 40; ++frame) {
            now += std::uniform_real_distribution<double>(0, 0.3)(random);
            if (frame == 20) {
                now = moment(random); // a jump back, as after a restart
            }
            line.SetNow(now);
            for (int q = 0; q < 10; ++q) {
                const double time =
                    q < 5 ? now + std::uniform_real_distribution<double>(-1, 20)(random) : moment(random);
                const float expected = ScrollDistanceByWalk(speeds, now, time);
                EXPECT_NEAR(line.Distance(time), expected, 1e-4 * std::max(1.0f, std::abs(expected)))
                    << "round " << round << " now " << now << " time " << time;
                const double holdEnd = time + std::uniform_real_distribution<double>(0, 5)(random);
                const float area = HoldAreaByWalk(speeds, now, time, holdEnd);
                EXPECT_NEAR(line.HoldArea(time, holdEnd), area, 1e-4 * std::max(1.0f, std::abs(area)))
                    << "round " << round << " now " << now << " hold " << time << " to " << holdEnd;
                EXPECT_EQ(line.HoldArea(time, holdEnd, line.FindHoldSpan(time, holdEnd)),
                          line.HoldArea(time, holdEnd))
                    << "round " << round << " now " << now << " hold " << time << " to " << holdEnd;
            }
        }
    }
}

// What a frame asks at its own time comes from cursors moved with it, and must be what a search
// finds, also exactly on the events' bounds and after jumps back.
TEST(ScrollDistance, CursorsOfNowAgreeWithTheSearches) {
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const std::vector<SpeedEvent> speeds = RandomSpeeds(random, round % 3);
        std::vector<double> moments;
        for (const SpeedEvent& e : speeds) {
            moments.insert(moments.end(), {e.startTime, e.endTime, e.startTime + 0.01});
        }
        std::shuffle(moments.begin(), moments.end(), random);
        std::sort(moments.begin(), moments.begin() + static_cast<std::ptrdiff_t>(moments.size() / 2));
        ScrollDistance line(speeds);
        for (const double now : moments) {
            line.SetNow(now);
            // Left at 0, so it searches.
            const ScrollDistance searched(speeds);
            EXPECT_EQ(line.SpeedAt(now), searched.SpeedAt(now)) << "round " << round << " now " << now;
            EXPECT_EQ(line.Floor(now), searched.Floor(now)) << "round " << round << " now " << now;
            const double end = now + 2;
            ScrollDistance walked(speeds);
            walked.SetNow(now);
            EXPECT_EQ(line.HoldArea(now - 1, end, line.FindHoldSpan(now - 1, end)),
                      walked.HoldArea(now - 1, end))
                << "round " << round << " now " << now;
        }
    }
}

} // namespace
} // namespace tovi

// Value interpolation, beat conversion and the screen-shape factors.
#include "chart/TimingUtils.hpp"

#include "engine/Log.hpp"
#include "engine/Screen.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

struct LinearCase {
    double now;
    float startTime, endTime, startVal, endVal;
    std::optional<float> expected;
};

TEST(TimingUtils, LinearValueOnlyInsideTheOpenSpan) {
    const LinearCase cases[] = {
        {1.0, 1, 3, 10, 20, std::nullopt}, // at the start: no value
        {3.0, 1, 3, 10, 20, std::nullopt}, // at the end: no value
        {0.5, 1, 3, 10, 20, std::nullopt},
        {3.5, 1, 3, 10, 20, std::nullopt},
        {2.0, 1, 3, 10, 20, 15.0f},
        {1.5, 1, 3, 7, 7, 7.0f}, // the speed lookup's constant form
        {1.0000001, 1, 3, 0, 2, 1.0000001e-7f},
        {2.0, 2, 2, 1, 5, std::nullopt}, // zero-length span never answers
        {2.0, std::nanf(""), 3, 1, 5, std::nullopt},
    };
    for (const LinearCase& c : cases) {
        const auto value =
            Utils::GetValueFromTimeAndValue(c.now, c.startTime, c.endTime, c.startVal, c.endVal);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << "now " << c.now;
        if (value) {
            EXPECT_FLOAT_EQ(*value, *c.expected) << "now " << c.now;
        }
    }
}

TEST(TimingUtils, LinearValueWidensTheBoundsToDouble) {
    // 0.1f is slightly above 0.1: a double time of exactly 0.1 is still before the span.
    EXPECT_FALSE(Utils::GetValueFromTimeAndValue(0.1, 0.1f, 1, 0, 1).has_value());
    EXPECT_TRUE(Utils::GetValueFromTimeAndValue(0.10000001, 0.1f, 1, 0, 1).has_value());
}

struct EasedCase {
    double now;
    float startTime, endTime, startVal, endVal;
    Ease ease;
    float expected;
};

TEST(TimingUtils, EasedValueHoldsTheEndValueOutsideTheSpan) {
    const EasedCase cases[] = {
        {1.0, 1, 3, 10, 20, Ease::Linear, 20}, // at the start: the end value
        {3.0, 1, 3, 10, 20, Ease::Linear, 20}, // at the end
        {0.0, 1, 3, 10, 20, Ease::Linear, 20}, // before the start: the end value, not the start value
        {9.0, 1, 3, 10, 20, Ease::Linear, 20},     {2.0, 2, 2, 10, 20, Ease::Linear, 20}, // zero-length span
        {2.0, 1, 3, 10, 20, Ease::Linear, 15},     {2.0, 1, 3, 10, 20, Ease::InQuad, 12.5f},
        {2.0, 1, 3, 20, 10, Ease::OutQuad, 12.5f}, {1.5, 1, 3, -4, 4, Ease::InCubic, -3.875f},
    };
    for (const EasedCase& c : cases) {
        EXPECT_FLOAT_EQ(
            Utils::GetValueFromTimeAndValue(c.now, c.startTime, c.endTime, c.startVal, c.endVal, c.ease),
            c.expected)
            << "now " << c.now << " ease " << static_cast<int>(c.ease);
    }
}

TEST(TimingUtils, TimeFromBeatTime) {
    EXPECT_EQ(Utils::GetTimeFromBeatTime(32, 120), 0.5);
    EXPECT_EQ(Utils::GetTimeFromBeatTime(64, 120), 1.0);
    EXPECT_EQ(Utils::GetTimeFromBeatTime(0, 120), 0.0);
    // Anything past 1024 s is reported as exactly 1024.
    EXPECT_EQ(Utils::GetTimeFromBeatTime(100000, 120), 1024.0);
    EXPECT_EQ(Utils::GetTimeFromBeatTime(65536, 120), 1024.0);
    EXPECT_LT(Utils::GetTimeFromBeatTime(65535, 120), 1024.0);
    // Single precision throughout: 60 / 140 is rounded before it is scaled.
    EXPECT_EQ(Utils::GetTimeFromBeatTime(17, 140), static_cast<double>(60.0f / 140.0f * 17.0f * 0.03125f));
    // A tempo of 0 lands on the cap instead of producing an infinite or undefined time.
    EXPECT_EQ(Utils::GetTimeFromBeatTime(16, 0), 1024.0);
    EXPECT_EQ(Utils::GetTimeFromBeatTime(0, 0), 1024.0);
}

struct BeatCase {
    std::vector<BpmGroup> bpm;
    float beat;
    double expected;
};

TEST(TimingUtils, TimeFromBeatSelectsTheTempoGroup) {
    const std::vector<BpmGroup> two = {{120, 0, 0}, {60, 4, 2.0}};
    const std::vector<BpmGroup> three = {{120, 0, 0}, {60, 4, 2.0}, {240, 8, 6.0}};
    const BeatCase cases[] = {
        {{}, 5, 0.0},     {{{120, 8, 3.0}}, 4, 2.0}, // one group: its own start is ignored
        {two, 2, 1.0},    {two, 4, 2.0},             // tie: computed from the group before
        {two, 6, 4.0},    {two, 0, 0.0},
        {two, -2, -1.0}, // before the first group's start: the first tempo from 0
        {three, 8, 6.0}, // tie at the third group, from the second
        {three, 10, 6.5}, {three, 5, 3.0},
    };
    for (const BeatCase& c : cases) {
        EXPECT_DOUBLE_EQ(Utils::GetTimeFromBeat(c.beat, c.bpm), c.expected)
            << "beat " << c.beat << " groups " << c.bpm.size();
    }
}

TEST(TimingUtils, TimeFromBeatTakesTheBeatDifferenceInSinglePrecision) {
    const std::vector<BpmGroup> bpm = {{120, 0, 0}, {100, 1.1f, 0.55}};
    const float difference = 3.3f - 1.1f;
    EXPECT_EQ(Utils::GetTimeFromBeat(3.3f, bpm), 0.55 + 60.0 / 100.0f * difference);
}

TEST(TimingUtils, BeatTimeFromTime) {
    EXPECT_EQ(Utils::GetBeatTimeFromTime(0.5, 120), 32);
    EXPECT_EQ(Utils::GetBeatTimeFromTime(1.0, 120), 64);
    EXPECT_EQ(Utils::GetBeatTimeFromTime(100000.0, 120), 32767);
    // One unit is 0.015625 s at 120 bpm; ties go to the even neighbour (1.5 -> 2, 0.5 -> 0).
    EXPECT_EQ(Utils::GetBeatTimeFromTime(0.0234375, 120), 2);
    EXPECT_EQ(Utils::GetBeatTimeFromTime(0.0078125, 120), 0);
    EXPECT_EQ(Utils::GetBeatTimeFromTime(-0.5, 120), -32);
}

class ScreenFactors : public testing::Test {
protected:
    void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }
};

struct ScreenCase {
    int width, height;
    float screenDelta, holdLengthFactor;
};

TEST_F(ScreenFactors, FollowTheScreenShape) {
    const ScreenCase cases[] = {
        {1920, 1080, 1.0f, 1.0f},       {1440, 1080, 0.75f, 1.0f},       {2400, 1080, 1.0f, 1.0f},
        {1080, 2400, 0.253125f, 0.45f}, {1080, 1920, 0.31640625f, 1.0f},
    };
    for (const ScreenCase& c : cases) {
        Screen::SetSize(c.width, c.height);
        EXPECT_FLOAT_EQ(Utils::ScreenDelta(), c.screenDelta) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(Utils::HoldLengthFactor(), c.holdLengthFactor) << c.width << "x" << c.height;
    }
}

TEST_F(ScreenFactors, ScreenDeltaCannotBeSetAndSaysSo) {
    Screen::SetSize(1440, 1080);
    std::vector<std::string> lines;
    {
        LogSubscription capture([&](LogLevel level, std::string_view message) {
            if (level == LogLevel::Info) {
                lines.emplace_back(message);
            }
        });
        Utils::SetScreenDelta(0.5f);
    }
    EXPECT_EQ(Utils::ScreenDelta(), 0.75f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ScreenDelta is not able to set : 0.5");
}

TEST_F(ScreenFactors, RejectsAnEmptyScreen) {
    EXPECT_THROW(Screen::SetSize(0, 1080), std::invalid_argument);
    EXPECT_THROW(Screen::SetSize(1920, -1), std::invalid_argument);
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
}

TEST(TimingUtils, IsNullOrEmpty) {
    const std::vector<int> empty;
    const std::vector<int> one{1};
    EXPECT_TRUE(Utils::IsNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(Utils::IsNullOrEmpty(&empty));
    EXPECT_FALSE(Utils::IsNullOrEmpty(&one));
}

} // namespace
} // namespace tovi

// The tap test's arithmetic: which taps count, their mean and spread, and the offset they ask for.
#include "ui/TapTest.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

TEST(TapTest, TapsAreMeasuredAgainstTheNearestBeat) {
    struct Case {
        const char* what;
        std::vector<double> lateness; // per beat, seconds; a tap for each
        int taps;
        double mean;
        float offset;
    };
    const Case cases[] = {
        {"on the beat", std::vector<double>(16, 0.0), 16, 0, 0},
        {"40 ms late", std::vector<double>(16, 0.04), 16, 0.04, -0.04f},
        {"25 ms early", std::vector<double>(16, -0.025), 16, -0.025, 0.025f},
        {"alternating", {0.01, 0.03, 0.01, 0.03}, 4, 0.02, -0.02f},
        {"nearer the next beat", {0.3, 0.26}, 2, -0.22, 0.22f},
    };
    for (const Case& c : cases) {
        TapTest test;
        test.Begin(10);
        for (size_t beat = 0; beat < c.lateness.size(); ++beat) {
            test.Tap(test.BeatTime(static_cast<int>(beat)) + c.lateness[beat]);
        }
        EXPECT_EQ(test.taps(), c.taps) << c.what;
        EXPECT_NEAR(test.mean(), c.mean, 1e-9) << c.what;
        EXPECT_NEAR(test.SuggestedOffset(), c.offset, 1e-6) << c.what;
    }
}

TEST(TapTest, SpreadBeforeAndAfterAndTheEnd) {
    TapTest test;
    test.Begin(5);
    test.Tap(4.0);            // before the first beat's window
    test.Tap(5.0 + 16 * 0.5); // after the last
    EXPECT_EQ(test.taps(), 0);
    test.Tap(test.BeatTime(0) + 0.01);
    test.Tap(test.BeatTime(1) + 0.03);
    EXPECT_NEAR(test.spread(), 0.0141421, 1e-6);
    EXPECT_FALSE(test.Finish(test.BeatTime(15)));
    EXPECT_TRUE(test.Finish(test.BeatTime(15) + 0.6));
    EXPECT_FALSE(test.running());
    test.Tap(test.BeatTime(2));
    EXPECT_EQ(test.taps(), 2) << "no taps once it has ended";
}

} // namespace
} // namespace tovi

// Live events onto game time: an event that came s seconds before the frame took its input
// happened s x rate game seconds before the frame's game time, never before the previous frame's.
#include "gameplay/PlayInput.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(EventClockMap, AnEventLiesBeforeTheFrameByItsAgeTimesTheRate) {
    struct Case {
        const char* what;
        EventClockMap map;
        double eventTime;
        double gameTime;
    };
    const Case cases[] = {
        {"12 ms before the frame", {100, 10, 9.98, 1}, 99.988, 9.988},
        {"at the frame", {100, 10, 9.98, 1}, 100, 10},
        {"at 1.5 x, 8 ms before", {100, 10, 9.975, 1.5}, 99.992, 9.988},
        {"before the previous frame (a slow frame)", {100, 10, 9.99, 1}, 99.9, 9.99},
        {"paused: the game time stands still", {100, 4, 4, 1}, 99.5, 4},
        {"the first frame after a resume", {100, 4.004, 4, 1}, 99.99, 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.map.GameTime(c.eventTime), c.gameTime, 1e-12) << c.what;
    }
}

} // namespace
} // namespace tovi

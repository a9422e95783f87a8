// The playback clock follows a DSP clock that moves in buffer steps.
#include "gameplay/PlaybackClock.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(PlaybackClock, FollowsTheDspClockExactlyUntilTheFirstMeasurement) {
    PlaybackClock clock;
    clock.StartAudio(10.0);
    const double dsp[] = {10.0, 10.0, 10.0053, 10.0053, 10.0107, 10.02};
    for (const double now : dsp) {
        EXPECT_DOUBLE_EQ(clock.Advance(now), now - 10.0);
    }
}

TEST(PlaybackClock, NeverRunsBackBeforeMeasuring) {
    PlaybackClock clock;
    clock.StartAudio(0);
    clock.Advance(0.5);
    EXPECT_DOUBLE_EQ(clock.Advance(0.4), 0.5);
}

TEST(PlaybackClock, SmoothsByTheMeasuredFrameLength) {
    PlaybackClock clock;
    clock.StartAudio(0);
    // 60 frames at 60 per second measure a delta of 1 s.
    for (int i = 0; i < 60; ++i) {
        clock.Advance(i / 60.0);
    }
    EXPECT_DOUBLE_EQ(clock.Advance(1.0), 1.0) << "the measuring frame";
    EXPECT_DOUBLE_EQ(clock.deltaDspTime(), 1.0);
    // The exact position jumps 0.05 s ahead: the time moves one average frame.
    EXPECT_DOUBLE_EQ(clock.Advance(1.05), 1.0 + 1.0 / 60);
    // A stalled DSP clock behind the smoothed time pulls it back.
    clock.Advance(1.05);
    EXPECT_DOUBLE_EQ(clock.Advance(1.03), 1.03);
}

TEST(PlaybackClock, PausesAreCutOut) {
    PlaybackClock clock;
    clock.StartAudio(2.0);
    clock.Advance(5.0);
    clock.PauseAudio(5.0);
    clock.ResumeAudio(15.0); // ten seconds paused
    EXPECT_DOUBLE_EQ(clock.startTime(), 12.0);
    EXPECT_DOUBLE_EQ(clock.Advance(15.0), 3.0);
    EXPECT_DOUBLE_EQ(clock.Advance(15.5), 3.5);
}

} // namespace
} // namespace tovi

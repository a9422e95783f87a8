// The mixer heard through the headless device: every test records what was mixed to a WAV file
// and checks, frame by frame, when each sound was heard.
#include "HeadlessMixing.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/AudioSource.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tovi {
namespace {

using test::Constant;
using test::HeadlessMixing;
using test::kRate;
using test::Ramp;
using test::RampAt;
using test::Seconds;

TEST_F(HeadlessMixing, TheDspClockStepsByOneBuffer) {
    for (const int bufferSize : {128, 256, 1024}) {
        SCOPED_TRACE(bufferSize);
        VirtualAudioDevice device(bufferSize);
        EXPECT_EQ(AudioSettings::BufferSize(), bufferSize);
        EXPECT_EQ(AudioSettings::DspTime(), 0.0);
        int64_t last = 0;
        for (int frame = 1; frame <= 120; ++frame) {
            const double now = frame / 120.0;
            device.AdvanceTo(now);
            const int64_t mixed = std::llround(AudioSettings::DspTime() * kRate);
            // Every whole buffer that ends by now, and not one more.
            EXPECT_EQ(mixed, int64_t{400} * frame / bufferSize * bufferSize) << "frame " << frame;
            EXPECT_EQ((mixed - last) % bufferSize, 0);
            last = mixed;
        }
    }
}

TEST_F(HeadlessMixing, ANewBufferSizeAppliesFromTheNextBuffer) {
    Start(256);
    device_->AdvanceTo(0.5); // 93 buffers: 23808 frames
    AudioSettings::RequestBufferSize(512);
    EXPECT_EQ(AudioSettings::BufferSize(), 512);
    device_->AdvanceTo(0.6); // 28800 frames of time: nine more of 512
    EXPECT_EQ(std::llround(AudioSettings::DspTime() * kRate), 23808 + 9 * 512);
    EXPECT_EQ(Heard().Frames(), 23808 + 9 * 512);
}

struct ScheduleCase {
    const char* name;
    double startAt; // DSP time given to PlayScheduled
    int64_t heardFrom;
};

TEST_F(HeadlessMixing, AScheduledStartLandsOnItsSample) {
    // The start is requested at 0.1 s of virtual time, when 18 buffers (4608 frames) are mixed.
    const ScheduleCase cases[] = {
        {"inside a buffer", 0.5, 24000},
        {"an odd frame", Seconds(12345), 12345},
        {"a buffer boundary", Seconds(40 * 256), 40 * 256},
        {"a time already past", 0.05, 4608},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        device_->AdvanceTo(0.1);
        AudioSource source;
        source.SetClip(Ramp(1000));
        source.PlayScheduled(c.startAt);
        EXPECT_TRUE(source.IsPlaying()); // waiting for its start counts as playing
        device_->AdvanceTo(1.0);
        const test::Sound heard = Heard();
        ASSERT_EQ(FirstSound(heard), c.heardFrom);
        EXPECT_EQ(Left(heard, c.heardFrom), RampAt(0));
        EXPECT_EQ(Left(heard, c.heardFrom + 999), RampAt(999));
        EXPECT_EQ(Left(heard, c.heardFrom + 1000), 0.0f);
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST_F(HeadlessMixing, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    Start(256);
    AudioSource source;
    source.SetClip(Ramp(48000));
    source.Play();
    device_->AdvanceTo(0.2); // 37 buffers: 9472 frames
    const int64_t pausedAt = 9472;
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(pausedAt));
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    device_->AdvanceTo(0.5); // 23808 frames
    const int64_t resumedAt = 23808;
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(pausedAt));
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    device_->AdvanceTo(0.7);

    const test::Sound heard = Heard();
    for (int64_t f = 0; f < heard.Frames(); ++f) {
        const float expected = f < pausedAt    ? RampAt(static_cast<double>(f))
                               : f < resumedAt ? 0.0f
                                               : RampAt(static_cast<double>(pausedAt + f - resumedAt));
        ASSERT_EQ(Left(heard, f), expected) << "frame " << f;
    }
}

TEST_F(HeadlessMixing, APauseBeforeAScheduledStartKeepsWhatWasLeftOfTheDelay) {
    // The music is scheduled ahead, the player pauses before it starts: after the pause it must
    // still start as far ahead as it had left, in step with a clock that stood still.
    Start(256);
    device_->AdvanceTo(0.1); // 4608
    AudioSource source;
    source.SetClip(Ramp(1000));
    source.PlayScheduled(Seconds(4608 + 10000));
    device_->AdvanceTo(0.2); // 9472: 5136 frames of delay left
    source.Pause();
    device_->AdvanceTo(0.5); // 23808
    source.UnPause();
    device_->AdvanceTo(1.0);
    const test::Sound heard = Heard();
    EXPECT_EQ(FirstSound(heard), 23808 + 5136);
    EXPECT_EQ(Left(heard, 23808 + 5136), RampAt(0));
}

struct PitchCase {
    const char* name;
    float pitch;
    int clipRate;
    double step; // clip frames per output frame
};

TEST_F(HeadlessMixing, PitchSetsTheStepThroughTheClip) {
    const PitchCase cases[] = {
        {"double speed", 2.0f, kRate, 2.0},
        {"half speed", 0.5f, kRate, 0.5},
        {"one and a half", 1.5f, kRate, 1.5},
        {"a clip at half the output's rate", 1.0f, kRate / 2, 0.5},
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        AudioSource source;
        source.SetClip(Ramp(2000, 1, c.clipRate));
        source.SetPitch(c.pitch);
        source.Play();
        device_->AdvanceTo(Seconds(512));
        EXPECT_NEAR(source.Time(), 512 * c.step / c.clipRate, 1e-9);
        device_->AdvanceTo(0.2);
        EXPECT_FALSE(source.IsPlaying());

        const test::Sound heard = Heard();
        const auto lasts = static_cast<int64_t>(std::ceil(2000 / c.step));
        for (int64_t f = 0; f < lasts; ++f) {
            const double position = std::min(static_cast<double>(f) * c.step, 1999.0);
            ASSERT_NEAR(Left(heard, f), RampAt(position), 0.01 / test::kRampStep) << "frame " << f;
        }
        EXPECT_EQ(Left(heard, lasts), 0.0f);
    }
}

TEST_F(HeadlessMixing, ALoopingClipStartsAgainWithoutAGapUntilItIsTurnedOff) {
    const struct {
        const char* name;
        int clipRate;
    } cases[] = {{"at the output's rate", kRate}, {"resampled on the way", kRate / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        AudioSource source;
        // 300 frames a pass: passes end inside buffers, not on their edges.
        source.SetClip(Ramp(c.clipRate == kRate ? 300 : 150, 1, c.clipRate));
        source.SetLoop(true);
        source.Play();
        device_->AdvanceTo(Seconds(2048));
        EXPECT_TRUE(source.IsPlaying());
        source.SetLoop(false);
        device_->AdvanceTo(Seconds(4096));
        EXPECT_FALSE(source.IsPlaying());

        const test::Sound heard = Heard();
        const double step = static_cast<double>(c.clipRate) / kRate;
        for (const int64_t f : {0, 150, 299, 300, 301, 899, 900, 1799}) {
            const double position =
                std::fmod(static_cast<double>(f) * step, c.clipRate == kRate ? 300.0 : 150.0);
            EXPECT_NEAR(Left(heard, f), RampAt(std::floor(position)), 1.0 / test::kRampStep) << "frame " << f;
        }
        // Once turned off, the pass under way is the last.
        EXPECT_EQ(Left(heard, 2400), 0.0f);
    }
}

struct LevelCase {
    const char* name;
    int channels;
    float volume;
    float heardVolume;
};

TEST_F(HeadlessMixing, VolumeScalesAndMonoGoesToBothSides) {
    const LevelCase cases[] = {
        {"mono at full volume", 1, 1.0f, 1.0f},
        {"mono at a quarter", 1, 0.25f, 0.25f},
        {"stereo at half", 2, 0.5f, 0.5f},
        {"above full is full", 2, 3.0f, 1.0f},
        {"below silence is silence", 1, -1.0f, 0.0f},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        AudioSource source;
        source.SetClip(Ramp(300, c.channels));
        source.SetVolume(c.volume);
        EXPECT_EQ(source.Volume(), c.heardVolume);
        source.Play();
        device_->AdvanceTo(Seconds(512));
        const test::Sound heard = Heard();
        for (const int64_t f : {0, 150, 299}) {
            const float value = RampAt(static_cast<double>(f)) * c.heardVolume;
            EXPECT_EQ(Left(heard, f), value);
            EXPECT_EQ(Right(heard, f), c.channels == 2 ? -value : value);
        }
    }
}

TEST_F(HeadlessMixing, OneShotsPlayOnTopAndStopWithTheirSource) {
    Start(256);
    AudioSource source;
    source.SetVolume(0.5f);
    const AudioClipPtr hit = Constant(1000, 0.25f);
    source.PlayOneShot(hit);
    device_->AdvanceTo(Seconds(512));
    source.PlayOneShot(hit, 0.5f);
    EXPECT_FALSE(source.IsPlaying()); // one-shots are not the source's clip
    device_->AdvanceTo(Seconds(2048));
    source.PlayOneShot(hit);
    AudioSource::PlayClipOnce(Constant(1000, 0.0625f)); // no source, full volume
    device_->AdvanceTo(Seconds(2048 + 256));
    source.Stop();
    device_->AdvanceTo(Seconds(4096));

    const test::Sound heard = Heard();
    // 0 ... 511 the first hit at 0.25 × 0.5; then the second joins at 0.25 × 0.5 × 0.5 until the
    // first ends at 1000 and the second at 1512. At 2048 a third hit and the detached clip; the
    // stop at 2304 silences the hit but not the detached clip.
    const struct {
        int64_t frame;
        float value;
    } expected[] = {{0, 0.125f},     {511, 0.125f},   {512, 0.1875f}, {999, 0.1875f},  {1000, 0.0625f},
                    {1511, 0.0625f}, {1512, 0.0f},    {2047, 0.0f},   {2048, 0.1875f}, {2303, 0.1875f},
                    {2304, 0.0625f}, {3047, 0.0625f}, {3048, 0.0f}};
    for (const auto& e : expected) {
        EXPECT_EQ(Left(heard, e.frame), e.value) << "frame " << e.frame;
    }
}

TEST_F(HeadlessMixing, PauseHoldsTheOneShotsToo) {
    Start(256);
    AudioSource source;
    source.SetClip(Ramp(5000));
    source.Play();
    source.PlayOneShot(Constant(600, 0.5f));
    device_->AdvanceTo(Seconds(256));
    source.Pause();
    device_->AdvanceTo(Seconds(768));
    source.UnPause();
    device_->AdvanceTo(Seconds(2048));
    const test::Sound heard = Heard();
    EXPECT_EQ(Left(heard, 255), RampAt(255) + 0.5f);
    EXPECT_EQ(Left(heard, 256), 0.0f);
    EXPECT_EQ(Left(heard, 767), 0.0f);
    EXPECT_EQ(Left(heard, 768), RampAt(256) + 0.5f);
    EXPECT_EQ(Left(heard, 768 + 343), RampAt(256 + 343) + 0.5f); // the one-shot's last frame
    EXPECT_EQ(Left(heard, 768 + 344), RampAt(256 + 344));
}

// What a capture waits for before it closes.
TEST_F(HeadlessMixing, SoundingFromThePlayUntilTheLastSoundEnds) {
    Start(256);
    Mixer& mixer = device_->GetMixer();
    AudioSource source;
    source.SetClip(Ramp(1000));
    device_->AdvanceTo(Seconds(256));
    EXPECT_FALSE(mixer.Sounding());
    source.Play();
    EXPECT_TRUE(mixer.Sounding()) << "sent, not mixed yet";
    device_->AdvanceTo(Seconds(512));
    EXPECT_TRUE(mixer.Sounding());
    source.Pause();
    device_->AdvanceTo(Seconds(768));
    EXPECT_FALSE(mixer.Sounding()) << "a paused sound does not count";
    source.UnPause();
    device_->AdvanceTo(Seconds(2048));
    EXPECT_FALSE(mixer.Sounding()) << "the clip ended";
    AudioSource::PlayClipOnce(Ramp(300));
    device_->AdvanceTo(Seconds(2304));
    EXPECT_TRUE(mixer.Sounding()) << "a one-shot";
    device_->AdvanceTo(Seconds(2560));
    EXPECT_FALSE(mixer.Sounding());
}

TEST_F(HeadlessMixing, PlayingAndTimeFollowTheMixer) {
    Start(256);
    AudioSource source;
    source.SetClip(Ramp(1000));
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying()); // at once, before the mixer has seen it
    EXPECT_EQ(source.Time(), 0.0);
    device_->AdvanceTo(Seconds(512));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(512));

    device_->AdvanceTo(Seconds(1024)); // the clip ran out at 1000
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0);

    source.SetTime(Seconds(480)); // set while stopped: the next start begins there
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(480));
    source.Play();
    device_->AdvanceTo(Seconds(1280));
    source.Play(); // while playing: over from the beginning
    device_->AdvanceTo(Seconds(1536));
    source.Pause();
    device_->AdvanceTo(Seconds(1792));
    source.Play(); // while paused: on from where it stands
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(256));
    device_->AdvanceTo(Seconds(2048));

    const test::Sound heard = Heard();
    EXPECT_EQ(Left(heard, 999), RampAt(999));
    EXPECT_EQ(Left(heard, 1000), 0.0f);
    EXPECT_EQ(Left(heard, 1024), RampAt(480));
    EXPECT_EQ(Left(heard, 1279), RampAt(480 + 255));
    EXPECT_EQ(Left(heard, 1280), RampAt(0));
    EXPECT_EQ(Left(heard, 1535), RampAt(255));
    EXPECT_EQ(Left(heard, 1536), 0.0f);
    EXPECT_EQ(Left(heard, 1792), RampAt(256));
}

TEST_F(HeadlessMixing, AClipLivesWhileTheMixerPlaysItAndIsFreedAfter) {
    Start(256);
    AudioSource source;
    std::weak_ptr<const AudioClip> oneShot;
    std::weak_ptr<const AudioClip> replaced;
    {
        const AudioClipPtr hit = Ramp(1500);
        oneShot = hit;
        source.PlayOneShot(hit);
        const AudioClipPtr music = Ramp(48000);
        replaced = music;
        source.SetClip(music);
        source.Play();
    }
    device_->AdvanceTo(Seconds(1024));
    source.SetClip(Constant(10, 0.0f)); // the music goes while the mixer still has it
    EXPECT_FALSE(oneShot.expired());
    EXPECT_FALSE(replaced.expired());
    device_->AdvanceTo(Seconds(2048));
    device_->AdvanceTo(Seconds(2304));
    EXPECT_TRUE(oneShot.expired());
    EXPECT_TRUE(replaced.expired());
    const test::Sound heard = Heard();
    EXPECT_EQ(Left(heard, 1023), RampAt(1023) * 2.0f);
    EXPECT_EQ(Left(heard, 1499), RampAt(1499));
}

TEST_F(HeadlessMixing, CommandsBeyondTheQueueKeepTheirOrder) {
    Start(256);
    AudioSource source;
    source.SetClip(Constant(48000, 1.0f));
    source.Play();
    for (int i = 1; i <= 10000; ++i) {
        source.SetVolume(static_cast<float>(i) / 10000.0f);
    }
    source.SetVolume(0.5f);
    device_->AdvanceTo(0.1);
    EXPECT_EQ(source.Volume(), 0.5f);
    // Each buffer takes what fits in the queue: the volume climbs in the order it was set until
    // the last setting arrives, and stays there.
    const test::Sound heard = Heard();
    float previous = 0.0f;
    int64_t f = 0;
    for (; f < heard.Frames() && Left(heard, f) != 0.5f; f += 256) {
        EXPECT_GT(Left(heard, f), previous) << "frame " << f;
        previous = Left(heard, f);
    }
    EXPECT_GT(f, 256);
    EXPECT_EQ(Left(heard, heard.Frames() - 1), 0.5f);
}

TEST(AudioWithoutOutput, ASourceKeepsItsStateAndPlaysNothing) {
    ASSERT_EQ(AudioOutput::Current(), nullptr);
    AudioSource source;
    source.SetClip(Ramp(100));
    source.PlayScheduled(1.0);
    EXPECT_TRUE(source.IsPlaying());
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    AudioSource::PlayClipOnce(Ramp(10));
    EXPECT_EQ(AudioSettings::DspTime(), 0.0);
    EXPECT_EQ(AudioSettings::SampleRate(), AudioSettings::kDefaultSampleRate);
}

} // namespace
} // namespace tovi

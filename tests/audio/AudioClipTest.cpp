// Clips made from sound in memory: channels folded to two, the rate converted once.
#include "engine/audio/AudioClip.hpp"

#include "AudioTestSupport.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tovi {
namespace {

TEST(AudioClip, MoreThanTwoChannelsFoldIntoTwo) {
    // Even channels make the left side, odd ones the right.
    const AudioClipPtr four = AudioClip::Create("four", {0.1f, 0.2f, 0.3f, 0.4f}, 4, 48000, 48000);
    ASSERT_EQ(four->Channels(), 2);
    EXPECT_FLOAT_EQ(four->Samples()[0], 0.2f);
    EXPECT_FLOAT_EQ(four->Samples()[1], 0.3f);
    const AudioClipPtr three = AudioClip::Create("three", {0.1f, 0.2f, 0.3f}, 3, 48000, 48000);
    EXPECT_FLOAT_EQ(three->Samples()[0], 0.2f);
    EXPECT_FLOAT_EQ(three->Samples()[1], 0.2f);
}

TEST(AudioClip, IsResampledOnceToTheTargetRate) {
    const test::Sound sine = test::Sine(440, 1.0, 44100, 2);
    const AudioClipPtr clip = AudioClip::Create("sine", sine.samples, 2, 44100, 48000);
    EXPECT_EQ(clip->SampleRate(), 48000);
    EXPECT_NEAR(static_cast<double>(clip->Frames()), 48000, 2);
    EXPECT_NEAR(clip->Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(test::Cycles({clip->Samples().begin(), clip->Samples().end()}, 2), 440, 1);
    EXPECT_NEAR(test::Rms({clip->Samples().begin(), clip->Samples().end()}), 0.5 / std::sqrt(2.0), 0.01);

    // At the target rate already: the samples are kept as they are.
    const AudioClipPtr same = AudioClip::Create("same", sine.samples, 2, 48000, 48000);
    EXPECT_TRUE(
        std::equal(same->Samples().begin(), same->Samples().end(), sine.samples.begin(), sine.samples.end()));
}

TEST(AudioClip, RefusesSoundItCannotHold) {
    EXPECT_THROW(AudioClip("bad", {0.0f}, 0, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip("bad", {0.0f, 0.0f, 0.0f}, 2, 48000), std::invalid_argument);
    EXPECT_THROW(AudioClip("bad", {0.0f}, 1, 0), std::invalid_argument);
    EXPECT_THROW(AudioClip::Create("bad", {0.0f}, 1, 0, 48000), std::invalid_argument);
}

} // namespace
} // namespace tovi

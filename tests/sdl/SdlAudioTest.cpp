// The SDL audio device on SDL's dummy driver, which takes buffers in real time without a sound
// card: the DSP clock is the frames its callback mixed, sources play through it, and a new
// buffer size reopens it without the clock going back.
#include "engine/Time.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/sdl/SdlApp.hpp"
#include "engine/sdl/SdlAudioDevice.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace tovi {
namespace {

// Waits (up to a few seconds of real time) until the device has mixed more than frames.
bool WaitForFrames(const SdlAudioDevice& device, int64_t frames) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (device.FramesMixed() <= frames) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

AudioClipPtr Tone(double seconds) {
    const auto frames = static_cast<size_t>(seconds * SdlAudioDevice::kSampleRate);
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[i] = 0.2f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    }
    return AudioClip::Create("tone", std::move(samples), 1, SdlAudioDevice::kSampleRate);
}

TEST(SdlAudioDevice, MixesWholeBuffersOnTheDeviceClock) {
    SdlAudioDevice device(256);
    EXPECT_EQ(device.driverName(), "dummy");
    EXPECT_EQ(device.BufferSize(), 256);
    EXPECT_EQ(device.SampleRate(), 48000);
    EXPECT_EQ(device.obtained().channels, 2);
    EXPECT_EQ(AudioOutput::Current(), &device);
    EXPECT_EQ(AudioSettings::BufferSize(), 256);

    AudioSource source;
    source.SetClip(Tone(2));
    source.Play();
    ASSERT_TRUE(WaitForFrames(device, 256 * 8));
    device.GetMixer().Update();
    const int64_t mixed = device.FramesMixed();
    EXPECT_EQ(mixed % 256, 0);
    // The clock the play scene reads moves in whole buffers of the device.
    const double dsp = AudioSettings::DspTime();
    EXPECT_GT(dsp, 0);
    EXPECT_DOUBLE_EQ(std::fmod(dsp * 48000, 256), 0);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GT(source.Time(), 0);
    EXPECT_GE(device.callbacks(), 8);
    EXPECT_GT(device.firstCallbackTime(), 0);
}

TEST(SdlAudioDevice, ANewBufferSizeReopensTheDeviceAndTheClockGoesOn) {
    SdlAudioDevice device(256);
    ASSERT_TRUE(WaitForFrames(device, 256 * 2));
    AudioSettings::RequestBufferSize(1024);
    EXPECT_EQ(device.BufferSize(), 1024);
    const int64_t before = device.FramesMixed();
    ASSERT_TRUE(WaitForFrames(device, before + 1024 * 2));
    EXPECT_EQ((device.FramesMixed() - before) % 1024, 0);

    // Out-of-range sizes are kept within what the device takes.
    device.RequestBufferSize(1);
    EXPECT_EQ(device.BufferSize(), SdlAudioDevice::kMinBuffer);
    device.RequestBufferSize(1 << 20);
    EXPECT_EQ(device.BufferSize(), SdlAudioDevice::kMaxBuffer);
}

TEST(SdlAudioDevice, PausedDeviceLeavesTheClockStill) {
    SdlAudioDevice device(256);
    ASSERT_TRUE(WaitForFrames(device, 256));
    device.SetPaused(true);
    // A callback under way when pausing may still finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t still = device.FramesMixed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(device.FramesMixed(), still);
    device.SetPaused(false);
    EXPECT_TRUE(WaitForFrames(device, still));
}

TEST(OpenAudioOutput, WithoutASoundCardPlaysSilentlyOnTheWindowsClock) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    std::unique_ptr<AudioOutput> output = OpenAudioOutput(256);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    auto* silent = dynamic_cast<VirtualAudioDevice*>(output.get());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(AudioOutput::Current(), silent);
    EXPECT_EQ(silent->SampleRate(), 48000);

    SdlWindowOptions options;
    options.frameRate = {FrameRate::Kind::Fixed, 120};
    SdlApp app(options);
    app.RunFrames(1);
    const double from = Time::realtimeSinceStartup();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    app.RunFrames(1);
    const double elapsed = Time::realtimeSinceStartup() - from;
    // Whole buffers up to the frame's clock, counted from the first frame it was seen in.
    EXPECT_EQ(silent->FramesMixed() % 256, 0);
    EXPECT_GE(silent->FramesMixed(), static_cast<int64_t>(elapsed * 48000) - 256);
    EXPECT_LE(silent->FramesMixed(), static_cast<int64_t>(Time::realtimeSinceStartup() * 48000) + 256);

    // With a sound card (here SDL's dummy one) it is the SDL device.
    output.reset();
    output = OpenAudioOutput(256);
    EXPECT_NE(dynamic_cast<SdlAudioDevice*>(output.get()), nullptr);
}

} // namespace
} // namespace tovi

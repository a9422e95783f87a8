// What the mixer tests share: clips whose every frame tells where in the clip it came from, and a
// fixture that records everything the headless device mixes to a WAV file and reads it back.
#pragma once

#include "AudioTestSupport.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tovi::test {

constexpr int kRate = 48000;
constexpr float kRampStep = 524288.0f;

// Frame k holds (k + 1) / 2^19 (and its negative on the right), so every frame heard tells
// which frame of the clip it came from; ten seconds of it, or two clips summed, stay under the
// master limiter's threshold, so what is heard is the plain sum.
inline AudioClipPtr Ramp(int64_t frames, int channels = 1, int rate = kRate) {
    std::vector<float> samples;
    for (int64_t k = 0; k < frames; ++k) {
        const float value = static_cast<float>(k + 1) / kRampStep;
        samples.push_back(value);
        if (channels == 2) {
            samples.push_back(-value);
        }
    }
    return std::make_shared<const AudioClip>("ramp", std::move(samples), channels, rate);
}

inline float RampAt(double position) {
    return static_cast<float>((position + 1.0) / kRampStep);
}

inline AudioClipPtr Constant(int64_t frames, float value) {
    return std::make_shared<const AudioClip>(
        "constant", std::vector<float>(static_cast<size_t>(frames), value), 1, kRate);
}

inline double Seconds(int64_t frames) {
    return static_cast<double>(frames) / kRate;
}

class HeadlessMixing : public testing::Test {
protected:
    void Start(int bufferSize = 256) {
        device_ = std::make_unique<VirtualAudioDevice>(bufferSize);
        device_->RecordTo(dir_ / "heard.wav");
    }

    // Everything mixed so far, stereo.
    Sound Heard() {
        device_->StopRecording();
        return ReadSound(dir_ / "heard.wav");
    }

    static float Left(const Sound& sound, int64_t frame) {
        return frame < sound.Frames() ? sound.samples[static_cast<size_t>(frame) * 2] : 0.0f;
    }
    static float Right(const Sound& sound, int64_t frame) {
        return frame < sound.Frames() ? sound.samples[static_cast<size_t>(frame) * 2 + 1] : 0.0f;
    }
    static int64_t FirstSound(const Sound& sound) {
        for (int64_t f = 0; f < sound.Frames(); ++f) {
            if (Left(sound, f) != 0.0f) {
                return f;
            }
        }
        return -1;
    }

    TempFolder dir_;
    std::unique_ptr<VirtualAudioDevice> device_;
};

} // namespace tovi::test

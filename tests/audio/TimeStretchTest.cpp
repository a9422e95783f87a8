// The mixer's time-stretch stage: the pitch stays, the clip moves on at the tempo, and what is
// heard at an output frame is the part of the clip the reported position names.
#include "engine/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace tovi {
namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 256;

// A source of its own on a mixer playing `clip` from `from` seconds at `tempo`, mixed for
// `seconds`; returns the stereo output.
std::vector<float> Stretched(const AudioClipPtr& clip, double from, double tempo, double seconds,
                             std::vector<double>* positions = nullptr) {
    Mixer mixer(kRate);
    const int source = mixer.OpenSource().source;
    mixer.Send(MixerCommand{MixerCommand::Type::SetClip, source}, clip);
    MixerCommand setTempo{MixerCommand::Type::SetTempo, source};
    setTempo.value = tempo;
    setTempo.frame = std::llround(TimeStretch::OutputDelay(tempo, kRate));
    mixer.Send(setTempo);
    MixerCommand setTime{MixerCommand::Type::SetTime, source};
    setTime.value = from;
    mixer.Send(setTime);
    mixer.Send(MixerCommand{MixerCommand::Type::Play, source});
    const auto frames = static_cast<int>(seconds * kRate) / kBuffer * kBuffer;
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kBuffer) {
        mixer.Mix(out.data() + static_cast<ptrdiff_t>(at) * 2, kBuffer);
        if (positions != nullptr) {
            positions->push_back(mixer.Latest().sources[static_cast<size_t>(source)].time);
        }
    }
    return out;
}

AudioClipPtr Sine(double hertz, double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / kRate));
    }
    return std::make_shared<AudioClip>("sine", std::move(samples), 1, kRate);
}

// Hertz of the left channel over [from, to) frames, by its upward zero crossings.
double Frequency(const std::vector<float>& out, size_t from, size_t to) {
    std::vector<size_t> ups;
    for (size_t f = from + 1; f < to; ++f) {
        if (out[(f - 1) * 2] < 0 && out[f * 2] >= 0) {
            ups.push_back(f);
        }
    }
    return static_cast<double>(ups.size() - 1) * kRate / static_cast<double>(ups.back() - ups.front());
}

TEST(TimeStretch, ThePitchOfASineStaysAtAnySpeed) {
    const AudioClipPtr sine = Sine(440, 12);
    for (const double tempo : {0.5, 0.75, 1.5, 2.0}) {
        SCOPED_TRACE(tempo);
        std::vector<double> positions;
        const std::vector<float> out = Stretched(sine, 1.0, tempo, 4.0, &positions);
        EXPECT_NEAR(Frequency(out, kRate / 2, 7 * kRate / 2), 440.0, 4.4);
        // The clip moves on by the tempo each output second, to the frame.
        for (size_t b = 0; b < positions.size(); ++b) {
            ASSERT_NEAR(positions[b], 1.0 + static_cast<double>((b + 1) * kBuffer) * tempo / kRate, 1e-9);
        }
    }
}

TEST(TimeStretch, WhatIsHeardIsWhereThePositionSays) {
    // The left channel tells the clip's own place: a saw rising over each two seconds. What the
    // stage plays at output frame k should be the clip at from + k x tempo.
    constexpr double kSeconds = 40;
    constexpr int kPeriod = 2 * kRate;
    std::vector<float> samples(static_cast<size_t>(kSeconds * kRate) * 2);
    for (size_t f = 0; f < samples.size() / 2; ++f) {
        samples[f * 2] = static_cast<float>(f % kPeriod) / kPeriod;
        samples[f * 2 + 1] = 0.0f;
    }
    const auto saw = std::make_shared<AudioClip>("saw", std::move(samples), 2, kRate);
    for (const double tempo : {0.5, 0.75, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(tempo);
        constexpr double kFrom = 7.3;
        const std::vector<float> out = Stretched(saw, kFrom, tempo, 12.0);
        double sum = 0;
        double worst = 0;
        int count = 0;
        for (size_t k = kRate / 10; k < out.size() / 2; k += 97) {
            const double expected = std::fmod(kFrom * kRate + static_cast<double>(k) * tempo, kPeriod);
            // Away from the saw's drop, where a cross-fade mixes both ends.
            if (expected < 0.1 * kRate || expected > kPeriod - 0.1 * kRate) {
                continue;
            }
            const double heard = static_cast<double>(out[k * 2]) * kPeriod;
            // In output milliseconds: how far ahead (+) or behind the sound runs.
            const double error = (heard - expected) / tempo / kRate * 1000;
            sum += error;
            // In the clip's own milliseconds.
            worst = std::max(worst, std::abs(error) * tempo);
            ++count;
        }
        const double mean = sum / count;
        // On average within a millisecond; each splice is taken from within the stage's search
        // window of the place, never further.
        EXPECT_LT(std::abs(mean), 1.0);
        EXPECT_LT(worst, 25.0);
    }
}

} // namespace
} // namespace tovi

/*
 * Brings decoded samples into the form a clip may have. Create folds extra channels to two,
 * resamples to the target rate and hands the result to the constructor, which checks the channel
 * count, the rate and that the samples make whole frames.
 */
#include "engine/audio/AudioClip.hpp"

#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/Resampler.hpp"

#include <stdexcept>
#include <utility>

namespace tovi {
namespace {

// Even channels to the left, odd ones to the right, each side averaged.
std::vector<float> FoldToStereo(const std::vector<float>& samples, int channels) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    // Five channels give three on the left (0, 2, 4) and two on the right (1, 3). Callers pass
    // more than two, so neither divisor is 0.
    const int left = (channels + 1) / 2;
    const int right = channels / 2;
    std::vector<float> out(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        float l = 0.0f;
        float r = 0.0f;
        for (int c = 0; c < channels; ++c) {
            (c % 2 == 0 ? l : r) += samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        }
        out[f * 2] = l / static_cast<float>(left);
        out[f * 2 + 1] = r / static_cast<float>(right);
    }
    return out;
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
    if (channels != 1 && channels != 2) {
        throw std::invalid_argument("an audio clip has one or two channels");
    }
    if (sampleRate <= 0) {
        throw std::invalid_argument("an audio clip needs a positive sample rate");
    }
    // The channel check must come first, because the count is the divisor here.
    if (samples_.size() % static_cast<size_t>(channels) != 0) {
        throw std::invalid_argument("an audio clip holds whole frames");
    }
}

AudioClipPtr AudioClip::Create(std::string name, std::vector<float> samples, int channels, int sampleRate,
                               int targetRate) {
    if (channels <= 0 || sampleRate <= 0) {
        throw std::invalid_argument("an audio clip needs a channel and a positive sample rate");
    }
    // Folding comes before resampling, so the resampler handles two channels at most.
    if (channels > 2) {
        samples = FoldToStereo(samples, channels);
        channels = 2;
    }
    // Resolved here so that the clip records the real rate, not the 0 that asked for the default.
    if (targetRate <= 0) {
        targetRate = AudioSettings::SampleRate();
    }
    if (sampleRate != targetRate) {
        samples = Resample(samples, channels, sampleRate, targetRate);
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, targetRate);
}

} // namespace tovi

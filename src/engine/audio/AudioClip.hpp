// Decoded sound held in memory: interleaved float samples, one or two channels, normally at the
// output's rate so the mixer plays it without converting. Immutable and shared.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tovi {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    // samples holds frames × channels values; channels is 1 or 2. Raises std::invalid_argument
    // otherwise.
    AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

    // A clip from sound at any rate and channel count: more than two channels are folded into
    // two, and the sound is resampled once to targetRate (0 means the current output's rate).
    static AudioClipPtr Create(std::string name, std::vector<float> samples, int channels, int sampleRate,
                               int targetRate = 0);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    int64_t Frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    // Seconds.
    float Length() const { return static_cast<float>(static_cast<double>(Frames()) / sampleRate_); }
    std::span<const float> Samples() const { return samples_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int sampleRate_ = 0;
};

} // namespace tovi

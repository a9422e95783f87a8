// A sound file read whole with libsndfile, for tests that listen to what was written or captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sndfile.h>
#include <vector>

namespace tovi::test {

struct Sound {
    std::vector<float> samples; // interleaved
    int channels = 0;
    int sampleRate = 0;
    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

inline Sound ReadSound(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    if (in == nullptr) {
        return {};
    }
    Sound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(in, sound.samples.data(), info.frames);
    sf_close(in);
    return sound;
}

} // namespace tovi::test

// Fixtures for the audio tests: temporary folders, sound files written and read with libsndfile,
// and a tiny tracker module built byte by byte.
#pragma once

#include "../prefs/TempFolder.hpp"
#include "ReadSound.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <system_error>
#include <vector>

namespace tovi::test {

using tovi::TempFolder;

inline bool WriteSound(const std::filesystem::path& file, int format, const Sound& sound) {
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = sound.channels;
    info.format = format;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (out == nullptr) {
        return false;
    }
    const bool ok = sf_writef_float(out, sound.samples.data(), sound.Frames()) == sound.Frames();
    sf_close(out);
    return ok;
}

// A sine at amplitude 0.5, the same in every channel.
inline Sound Sine(double frequency, double seconds, int sampleRate, int channels) {
    Sound sound;
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    const auto frames = static_cast<size_t>(std::lround(seconds * sampleRate));
    for (size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c) {
            sound.samples.push_back(value);
        }
    }
    return sound;
}

// Rising sign changes of the first channel: the number of cycles heard.
inline int Cycles(const std::vector<float>& samples, int channels) {
    int cycles = 0;
    for (size_t i = static_cast<size_t>(channels); i < samples.size(); i += static_cast<size_t>(channels)) {
        if (samples[i - static_cast<size_t>(channels)] < 0.0f && samples[i] >= 0.0f) {
            ++cycles;
        }
    }
    return cycles;
}

inline double Rms(const std::vector<float>& samples) {
    double sum = 0.0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A four-channel ProTracker module: one 64-byte looping saw sample, one pattern of 64 rows with
// a single note at its top. At the default speed (6 ticks of 20 ms per row) it lasts 7.68 s.
inline std::string TinyModule() {
    std::string module(20, '\0');
    std::memcpy(module.data(), "tiny", 4);
    for (int sample = 0; sample < 31; ++sample) {
        std::string header(30, '\0');
        if (sample == 0) {
            std::memcpy(header.data(), "saw", 3);
            header[23] = 32; // length in words
            header[25] = 64; // volume
            header[29] = 32; // loop length in words
        } else {
            header[29] = 1;
        }
        module += header;
    }
    module += static_cast<char>(1);   // song length
    module += static_cast<char>(127); // restart byte
    module += std::string(128, '\0'); // order list: pattern 0
    module += "M.K.";
    std::string pattern(1024, '\0');
    const int period = 428; // C-2
    pattern[0] = static_cast<char>(period >> 8);
    pattern[1] = static_cast<char>(period & 0xFF);
    pattern[2] = static_cast<char>(1 << 4); // sample 1
    module += pattern;
    for (int i = 0; i < 64; ++i) {
        module += static_cast<char>(static_cast<int8_t>(i * 4 - 128));
    }
    return module;
}

} // namespace tovi::test

// What a decoder hands back: interleaved float samples at the file's own rate (or already at the
// output's, from a decoder that converts on the way), and the longest sound a decoder hands back
// at all.
#pragma once

#include "engine/audio/AudioLoadError.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi {

struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
};

// No song comes near an hour. Longer sound is refused before it is decoded where the file tells
// its length, and as soon as decoding passes the hour where it does not.
inline constexpr int64_t kMaxSongSeconds = 3600;

// Raises AudioLoadError when `frames` at `sampleRate` last longer than kMaxSongSeconds.
inline void CheckSongLength(int64_t frames, int sampleRate) {
    if (sampleRate <= 0 || frames <= kMaxSongSeconds * sampleRate) {
        return;
    }
    const auto minutes = static_cast<int64_t>(std::ceil(static_cast<double>(frames) / sampleRate / 60));
    throw AudioLoadError("the sound lasts " + std::to_string(minutes) + " minutes, more than the " +
                         std::to_string(kMaxSongSeconds / 60) + " minutes a song may have");
}

} // namespace tovi

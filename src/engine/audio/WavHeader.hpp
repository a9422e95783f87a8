// The header of a 32-bit float WAV file: RIFF, a format chunk of the 18-byte form that non-PCM
// formats call for (with its empty extension size), the sample-count chunk float files carry,
// and the data chunk's start. Readers take it without complaint (a 16-byte float format chunk
// makes some of them warn).
#pragma once

#include <array>
#include <cstdint>

namespace tovi {

constexpr int kWavHeaderBytes = 58;

// The header of a file holding `frames` frames of `channels` interleaved float samples.
std::array<unsigned char, kWavHeaderBytes> FloatWavHeader(int sampleRate, int channels, uint32_t frames);

} // namespace tovi

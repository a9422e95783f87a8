// Sound to the bytes of an Ogg Vorbis file, in memory: how the program writes out its own hit
// sounds as a resource pack's.
#pragma once

#include <span>
#include <string>

namespace tovi {

// interleaved holds frames x channels samples in -1 ... 1; channels is 1 or 2. Raises
// AudioLoadError when the encoder refuses the sound.
std::string EncodeOggVorbis(std::span<const float> interleaved, int channels, int sampleRate,
                            double quality = 0.6);

} // namespace tovi

// WAV, AIFF, MP3 (and MP2), FLAC and Ogg of codecs other than Vorbis through libsndfile, from bytes in
// memory.
#pragma once

#include "engine/audio/DecodedAudio.hpp"

#include <cstdint>
#include <string_view>

namespace tovi {

// Raises AudioLoadError naming the reason: not a format it knows, cut short, damaged. Sound
// comes back at the file's own rate, except a long Ogg Vorbis or MPEG stream, which is decoded
// in pieces side by side and comes back already at `targetRate` (when given) and in at most two
// channels.
DecodedAudio DecodeWithSndfile(std::string_view bytes, int targetRate = 0);

// Raises AudioLoadError when the header of the file open at `descriptor` (`size` bytes) tells of
// sound longer than a song may be. Reads only what libsndfile needs to learn the length; says
// nothing of a file it cannot read or whose length is left open.
void CheckSndfileHeaderLength(int descriptor, uint64_t size);

} // namespace tovi

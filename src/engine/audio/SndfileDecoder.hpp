// WAV, AIFF, MP3 (and MP2), FLAC and Ogg of codecs other than Vorbis through libsndfile, from bytes in
// memory.
#pragma once

#include "engine/audio/DecodedAudio.hpp"

#include <string_view>

namespace tovi {

// Raises AudioLoadError naming the reason: not a format it knows, cut short, damaged.
DecodedAudio DecodeWithSndfile(std::string_view bytes);

} // namespace tovi

// VAG files: a 48-byte "VAGp" header (big-endian data size and sample rate) followed by mono
// PS-ADPCM in 16-byte blocks of 28 samples.
#pragma once

#include "engine/audio/DecodedAudio.hpp"

#include <string_view>

namespace tovi {

bool LooksLikeVag(std::string_view bytes);

// Raises AudioLoadError for a file without the mark, one cut short or a damaged block.
DecodedAudio DecodeVag(std::string_view bytes);

// Raises AudioLoadError when the header at the start of `bytes` (48 bytes are enough) tells of
// sound longer than a song may be; says nothing of anything else.
void CheckVagHeaderLength(std::string_view bytes);

} // namespace tovi

// Ogg Vorbis through libvorbisfile, from bytes in memory. The library lets go of everything it
// holds on every failure path, so damaged files cost nothing to refuse.
#pragma once

#include "engine/audio/DecodedAudio.hpp"

#include <string_view>

namespace tovi {

// Ogg pages, whatever codec they carry.
bool LooksLikeOgg(std::string_view bytes);

// Raised for an Ogg file whose first packet names another codec (Opus, FLAC), which another
// decoder may still read. A damaged Vorbis header is an AudioLoadError like other damage.
class NotVorbisError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "NotVorbisError"; }
};

// Raises NotVorbisError for Ogg that carries another codec and AudioLoadError naming the reason
// for everything else: not Ogg, cut short, damaged. Sound comes back at the file's own rate,
// except a long stream, which is decoded in pieces side by side and comes back already at
// `targetRate` (when given) and in at most two channels.
DecodedAudio DecodeVorbis(std::string_view bytes, int targetRate = 0);

} // namespace tovi

// The kinds of audio file a clip can be loaded from. Unknown lets the loader recognise the file
// by its content.
#pragma once

#include <string_view>

namespace tovi {

enum class AudioType { Unknown, WAV, MPEG, OGGVORBIS, AIFF, FLAC, VAG, MOD, S3M, IT };

std::string_view AudioTypeName(AudioType type);

} // namespace tovi

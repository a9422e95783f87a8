// Turns the bytes of an audio file into a clip at the wanted rate, choosing the decoder by the
// file's type.
#pragma once

#include "engine/InputFile.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioType.hpp"

#include <string>
#include <string_view>

namespace tovi {

// Raises AudioLoadError whose message names the file and the reason ("Cannot load song.ogg as
// Ogg Vorbis: the file is empty").
AudioClipPtr DecodeAudioClip(std::string name, std::string_view bytes, AudioType type, int targetRate);

// Raises AudioLoadError, worded as DecodeAudioClip words it, when the header of `file` tells of
// sound longer than a song may be: such a file is refused before it is read whole.
void CheckAudioFileLength(const std::string& name, const InputFile& file, AudioType type);

} // namespace tovi

// Tracker modules (MOD, S3M, IT, and what else libopenmpt reads), rendered once to stereo at
// the given rate, played through once without repeats.
#pragma once

#include "engine/audio/DecodedAudio.hpp"

#include <string_view>

namespace tovi {

// Raises AudioLoadError when the library cannot read the module or it renders no sound.
DecodedAudio DecodeModule(std::string_view bytes, int sampleRate);

} // namespace tovi

// The level that comes with the program: an Orvane-format chart, music and illustration the
// build made.
#pragma once

#include "play/PlayRequest.hpp"

#include <memory>

namespace tovi {

class LevelInfo;

// Reads the built-in level and asks for the play scene with `play` for it (level loading's
// built-in form, type "tovi"); returns its record. Raises FileError when the build's files are
// missing.
std::shared_ptr<LevelInfo> LoadBuiltinLevel(PlayRequest play);

} // namespace tovi

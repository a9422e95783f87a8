// The level that comes with the program: an Orvane-format chart, music and illustration the
// build made.
#pragma once

namespace tovi {

// Makes the built-in level the current one and asks for the play scene (level loading's
// built-in form, type "tovi"). Raises FileError when the build's files are missing.
void LoadBuiltinLevel();

} // namespace tovi

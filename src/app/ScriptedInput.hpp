// A touch script's touches and keys as a frame's input: each frame takes the entries due at the
// game time the frame is about to have, in world units turned into pixels by the play camera.
// Headless plays feed every frame from it; a replay watched in a window feeds the play from it.
#pragma once

#include "app/TouchScript.hpp"
#include "engine/Input.hpp"

namespace tovi {

// Adds the script's touches and held keys of the coming frame to `input`; nothing until the play
// camera is there.
void AddScriptedInput(TouchScript& script, InputFrame& input);

// The play is running (not paused, not over): what a watched replay's touches drive.
bool PlayIsRunning();

} // namespace tovi

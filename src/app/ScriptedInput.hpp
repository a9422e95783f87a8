// A touch script's touches and keys as a frame's input events: each frame takes the entries due
// at the game time the frame is about to have, each at the event time that maps back onto its own
// game time, in world units turned into pixels by the play camera. Headless plays feed every
// frame from it; a replay watched in a window feeds the play from it.
#pragma once

#include "app/TouchScript.hpp"
#include "engine/Input.hpp"

namespace tovi {

// Adds the script's events of the coming frame (and its keys held) to `input`; nothing until the
// play scene and its camera are there.
void AddScriptedInput(TouchScript& script, InputFrame& input);

// The play is running (not paused, not over): what a watched replay's touches drive.
bool PlayIsRunning();

} // namespace tovi

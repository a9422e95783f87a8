// Playing a replay back: what it was played under becomes its play's own (the stored settings
// stay as they are, and later plays of the run know nothing of it); it plays its own fingers,
// only on its chart, writes no replay and stores no best. A run asked to play a replay plays it
// once: the level named with it, or else the first level started from the menu.
#pragma once

#include "app/Replay.hpp"
#include "play/PlayRequest.hpp"

namespace tovi {

void ApplyReplay(const ReplayHeader& header, PlayRequest& play);

} // namespace tovi

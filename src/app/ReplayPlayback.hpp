// Playing a replay back: what it was played under becomes this run's own choices, laid over the
// stored settings and never stored, it writes no replay and stores no best of its own, and only its chart may
// be played.
#pragma once

#include "app/Replay.hpp"

namespace tovi {

void ApplyReplaySettings(const ReplayHeader& header);
// Back to plays of one's own.
void EndReplayPlayback();

} // namespace tovi

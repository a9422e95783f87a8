// The menu's short sounds: starting a level, and the settings and update-log buttons.
#pragma once

#include "app/procedural/Synth.hpp"

namespace tovi::synth {

enum class MenuSound { Enter, Option, Log };

StereoBuffer RenderMenuSound(MenuSound sound, int sampleRate);

} // namespace tovi::synth

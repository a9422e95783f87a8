// A still of a skin as play draws it, for the settings to show: a judgement line in the skin's
// colour, the three tap-like notes plain and in their simultaneous forms, a hold on its way and
// the Perfect hit effect at three moments of its life. The notes and the effect are laid out by
// the play's own drawing code; only the last step, putting the pixels down, is the processor's.
#pragma once

#include "app/SkinLook.hpp"
#include "engine/Image.hpp"

namespace tovi {

// width x height pixels, 100 to a world unit, clear where nothing is drawn.
Image DrawSkinPreview(const SkinLook& look, int width, int height);

} // namespace tovi

// The built-in level's illustration, drawn by code: a dusk sky, a striped sun and judgement
// lines crossing it with their notes.
#pragma once

#include "engine/Image.hpp"

namespace tovi::builtin {

Image DrawIllustration(int width, int height);

} // namespace tovi::builtin

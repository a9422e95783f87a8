// How much of the screen a frame's triangles cover, counted once per triangle (so 3.0 means
// each pixel is drawn three times over on average): what a fill-bound rasteriser pays for.
#pragma once

#include "engine/draw/DrawList.hpp"

namespace tovi::bench {

// Screens' worth of pixels the list's triangles cover inside width x height.
double ScreensCovered(const DrawList& list, int width, int height);

} // namespace tovi::bench

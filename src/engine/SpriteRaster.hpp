// Draws sprites into a picture on the processor, placed, sampled and tinted the way the renderer
// draws a sprite batch: for small pictures made once, such as a skin's preview or the frames of
// a hit-effect sheet.
#pragma once

#include "engine/Image.hpp"
#include "engine/Matrix.hpp"
#include "engine/SpriteBatch.hpp"

#include <span>

namespace tovi {

// Lays each item over what the picture holds, in order: its sprite's rectangle placed by
// toPixels x its placement (pixels with y downwards), sampled between texels, times its colour.
void RasterSprites(Image& target, std::span<const SpriteBatch::Item> items, const AffineMatrix& toPixels);

} // namespace tovi

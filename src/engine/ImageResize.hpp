// Smaller copies of pictures: each target pixel is the average of the source pixels it covers,
// so reduced pictures stay smooth instead of aliasing.
#pragma once

#include "engine/Image.hpp"

namespace tovi {

// The picture scaled to width x height, cropped about its centre to the target's proportions so
// it covers the whole target without distortion. An empty source gives an empty image.
Image ResizeToCover(const Image& source, int width, int height);

// The picture scaled down (never up) to fit within maxWidth x maxHeight, proportions kept.
Image ReduceToFit(const Image& source, int maxWidth, int maxHeight);

// The whole picture scaled to exactly width x height. An empty source or target gives an empty
// image.
Image ResizeTo(const Image& source, int width, int height);

} // namespace tovi

// Shrinking a decoded picture by averaging the pixels that fall on each new pixel.
#pragma once

#include "engine/Image.hpp"
#include "engine/ImageFile.hpp"

namespace tovi::image {

// `size` must be no larger than the image in either direction. Colours are averaged weighted by
// their opacity, so clear pixels do not darken the edges of what is drawn.
Image ReduceImage(const Image& image, ImageSize size);

} // namespace tovi::image

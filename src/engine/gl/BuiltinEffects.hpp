// The fragment shaders of the ten effects every chart may name, in GLSL 1.00 like a chart
// maker's own, to the parameters (names, types, defaults) the effects table agrees on:
//   chromatic   sampleCount int 3, power 0.01: red and blue pulled apart from the centre
//   circleBlur  size 10: a disc of `size` pixels, bright pixels swelling into dots
//   fisheye     power -0.1: a lens bending the picture about its centre (negative: a tunnel)
//   glitch      power 0.3, rate 0.6, speed 5, blockCount 30.5, colorRate 0.01: bands jumping
//               sideways with a colour split, `speed` times a second, on `rate` of the ticks
//   grayscale   factor 1: towards grey
//   noise       seed 81, power 0.03: every pixel from a random place up to `power` away
//   pixel       size 10: cells of `size` pixels
//   radialBlur  centerX 0.5, centerY 0.5, power 0.01, sampleCount 3: a zoom blur
//   shockwave   progress 0.2, centerX 0.5, centerY 0.5, width 0.1, distortion 0.8, expand 10:
//               one ring of radius `progress` (screen heights) bending the picture
//   vignette    color black, extend 0.25, radius 15: edges towards the colour
// Centres and `uv` count from the bottom left of the screen.
#pragma once

#include <string_view>

namespace tovi {

// The shader's text, empty for a name that is not a built-in.
std::string_view BuiltinEffectSource(std::string_view name);

} // namespace tovi

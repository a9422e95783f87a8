// The result screen's sounds, synthesised: a short jingle per difficulty class, brighter for the
// easy classes and darker for the hard ones. The same build always produces the same samples.
#pragma once

#include "app/procedural/Synth.hpp"

namespace tovi::synth {

// Result sounds by class: 0 EZ, 1 HD, 2 IN, 3 AT and SP.
constexpr int kResultSoundCount = 4;
StereoBuffer RenderResultSound(int index, int sampleRate);

} // namespace tovi::synth

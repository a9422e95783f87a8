// Converts interleaved sound from one sample rate to another in one pass (libsamplerate).
#pragma once

#include <span>
#include <vector>

namespace tovi {

// Raises AudioLoadError when the conversion fails.
std::vector<float> Resample(std::span<const float> samples, int channels, int fromRate, int toRate);

} // namespace tovi

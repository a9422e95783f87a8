// Level folders for whole-program measurements: a heavy chart in the program's own format beside
// a song of a chosen length, 44.1 kHz stereo (so it is resampled on loading, as most songs are),
// in any format libsndfile writes.
#pragma once

#include "HeavyChart.hpp"

#include <filesystem>

namespace tovi::bench {

// A song of `seconds`: a few drifting tones over quiet noise, the same every time. `format` is
// a libsndfile format (SF_FORMAT_OGG | SF_FORMAT_VORBIS for Ogg Vorbis).
void WriteSong(const std::filesystem::path& file, double seconds, int format);

// folder/chart.json from the shape and folder/music.<extension> of `songSeconds`.
void WriteHeavyLevel(const std::filesystem::path& folder, const HeavyChartShape& shape, double songSeconds,
                     int format, const char* extension);

} // namespace tovi::bench

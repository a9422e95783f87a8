// How the notes of a chart spread over the song, for a time bar: the notes (real and fake) in
// each of a number of equal spans of game time, as a share of the fullest span.
#pragma once

#include "chart/Chart.hpp"

#include <cstddef>
#include <vector>

namespace tovi {

// `bins` spans over [0, length): each the share (0 ... 1) of the fullest one's notes; notes at
// or past `length` fall in the last span, those before 0 in the first. All 0 without notes; empty
// for no spans or a length that is not positive.
std::vector<float> NoteDensity(const Chart& chart, double length, size_t bins);

} // namespace tovi

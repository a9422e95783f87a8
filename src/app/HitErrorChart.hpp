// The result screen's hit-error chart: the play's hit offsets as a histogram over the Good window
// (early on the left, late on the right), the Perfect window marked as a band, a line at zero,
// and under it the mean, the standard deviation and the number of hits.
#pragma once

#include "engine/SceneObject.hpp"
#include "engine/Vector.hpp"

#include <span>
#include <string>

namespace tovi {

// Bins of 10 ms over -200 ... +200 ms.
constexpr int kHitErrorBins = 40;

// "mean +30.4 ms   sd 2.1 ms   24 hits", or "no timed hits".
std::string HitErrorStatsText(std::span<const float> offsetsMs);

// Builds the chart as a child "HitErrorChart" of `parent`, placed like any element.
SceneObject& AddHitErrorChart(SceneObject& parent, Vector2 anchor, Vector2 pivot, Vector2 size,
                              Vector2 position, std::span<const float> offsetsMs);

} // namespace tovi

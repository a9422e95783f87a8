// `chart validate`: the properties of a chart that the play scene relies on, checked one by one,
// with one readable line per problem.
#pragma once

#include "chart/Chart.hpp"

#include <string>
#include <vector>

namespace tovi {

// The most event layers of one kind the play scene sums on a line.
inline constexpr size_t kPlayableLayers = 4;

// Problems, in line order; empty for a chart the play scene can run. Checked: the declared note
// count, a tempo list on every line (without a tempo of 0), speed events on every line that
// carries notes, events in ascending start order, at most kPlayableLayers layers of each kind,
// and finite times.
std::vector<std::string> ValidateChart(const Chart& chart);

} // namespace tovi

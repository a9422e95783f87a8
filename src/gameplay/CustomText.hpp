// The text a line shows for its text events at a moment.
#pragma once

#include "chart/Chart.hpp"

#include <span>
#include <string>

namespace tovi {

// One text event's text at `now`.
//
// Number mode (both texts contain "%P%"): the numbers are eased, shown with three decimals when
// either text has a point, else rounded. Text mode: the eased progress, rounded, picks the start
// or the end text; where one text begins or ends the other, the longer one is typed in or out
// by characters (Unicode code points). An elastic progress beyond 0 ... 1 never reads past the
// text. Numbers that do not read fall back to text mode.
std::string EvaluateTextEvent(const TextSet& event, double now);
// The same into `out`, reusing its storage: a line showing a text every frame allocates nothing.
void EvaluateTextEvent(const TextSet& event, double now, std::string& out);

// The line's text from its text events: the last event from `cursor` on that has started; ""
// when none has. The cursor moves forward like the other event cursors.
std::string EvaluateTextEvents(std::span<const TextSet> events, size_t& cursor, double now);
void EvaluateTextEvents(std::span<const TextSet> events, size_t& cursor, double now, std::string& out);

} // namespace tovi

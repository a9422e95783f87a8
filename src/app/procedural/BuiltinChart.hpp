// The built-in level's chart: an Orvane format-3 chart written from the song timeline, using
// every note kind, holds on both sides of a line, chords across lines, moving, rotating and
// fading lines and several speed changes.
#pragma once

#include <string>

namespace tovi::builtin {

std::string BuildBuiltinChart();

} // namespace tovi::builtin

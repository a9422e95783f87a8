// What the result screen says of a practice play: "PRACTICE", the section and the speed.
#pragma once

#include "play/PracticeOptions.hpp"

#include <string>

namespace tovi {

// "PRACTICE  20.00 - 30.00 s  x0.75", or "PRACTICE  20.00 s - end  x1.50" for a section that runs
// to the music's end.
std::string PracticeLabel(const PracticeOptions& practice);

} // namespace tovi

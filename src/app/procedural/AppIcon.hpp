// The program's icon, drawn by code at any size: a dusk-coloured rounded square with a striped
// sun, a tilted judgement line across it and a note about to reach the line.
#pragma once

#include "engine/Image.hpp"

namespace tovi::builtin {

// A size x size picture, transparent outside the rounded square.
Image DrawAppIcon(int size);

} // namespace tovi::builtin

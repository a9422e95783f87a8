// Number formatting as the displayed texts expect it: a fixed number of decimals, rounded half
// away from zero on the value's exact decimal expansion (12.125 shows as "12.13"), whatever the
// locale.
#pragma once

#include <string>

namespace tovi {

// "%.{decimals}f" with halves rounded away from zero; "NaN", "Infinity" and "-Infinity" for the
// values that have no digits.
std::string FormatFixed(double value, int decimals);

} // namespace tovi

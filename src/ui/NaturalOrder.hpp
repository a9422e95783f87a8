// The order a person expects of names in a list: letters without regard to case, runs of digits
// by their value ("Song 2" before "Song 10"). Ties fall back to the plain bytes, so the order is
// total and the same on every run.
#pragma once

#include <string_view>

namespace tovi {

// Negative when a comes first, positive when b does, 0 only for identical texts.
int CompareNaturally(std::string_view a, std::string_view b);

// The same order without its last tie-break: 0 for texts that differ only in the case of their
// letters or in leading zeros, which a sort then leaves in the order it found them.
int CompareNaturallyLoosely(std::string_view a, std::string_view b);

inline bool NaturallyBefore(std::string_view a, std::string_view b) {
    return CompareNaturally(a, b) < 0;
}

} // namespace tovi

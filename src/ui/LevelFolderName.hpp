// What a level folder's name says: dot-separated parts carrying the title, two descriptive
// fields and the level number ("Song.Composer.Artist.12").
#pragma once

#include "util/DecimalText.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct LevelFolderName {
    // The name as given, trimmed.
    std::string caption;
    std::string title;
    // The two descriptive fields joined by a comma; "Unknown,Unknown" unless the name has
    // exactly four parts.
    std::string levelInfo{"Unknown,Unknown"};
    // The last part as a decimal integer; -1 when the name has no dot or the part is no number.
    int32_t level{-1};
};

// No dot: the whole name is the title. Otherwise part 0 is the title, parts 1 and 2 are the
// descriptive fields when there are exactly four parts, and the last part is the level number.
LevelFolderName SplitLevelFolderName(std::string_view caption);

} // namespace tovi

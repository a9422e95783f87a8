// The words the menu's sorting and filters are stored and typed as: the settings table checks
// stored values against them, and the library's sorting reads them.
#pragma once

#include <array>
#include <string_view>

namespace tovi {

// In the order of LevelSortKey.
inline constexpr std::array<std::string_view, 9> kLevelSortKeyNames{
    "title", "level", "difficulty", "composer", "charter", "added", "played", "best", "plays"};

// In the order of PlayedFilter.
inline constexpr std::array<std::string_view, 3> kPlayedFilterNames{"all", "played", "unplayed"};

// "all", then the difficulty classes in the order of LevelInfo::HarderLV.
inline constexpr std::array<std::string_view, 6> kClassFilterNames{"all", "EZ", "HD", "IN", "AT", "SP"};

} // namespace tovi

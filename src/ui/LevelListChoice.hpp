// How the player last had the library listed (the sort, its direction, the filters) and which
// levels are favourites, kept in the settings store between runs.
#pragma once

#include "ui/LevelSort.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace tovi {

struct LevelListChoice {
    LevelSortKey sort{LevelSortKey::Title};
    bool reverse{false};
    // Its text is the search, which is not kept.
    LevelFilter filter;

    bool operator==(const LevelListChoice&) const = default;
};

// The stored choice; what cannot be read is the default.
LevelListChoice ReadLevelListChoice();
// Stores it; a store that cannot be written is logged, and the choice lasts for the run.
void StoreLevelListChoice(const LevelListChoice& choice);

// Favourites by their folder's name.
std::set<std::string> ReadFavouriteLevels();
void StoreFavouriteLevels(const std::set<std::string>& favourites);

// "10-14", "10-", "-14" (up to 14) or "12"; "-3--1" for numbers below 0. Anything else (and "")
// is no range.
std::pair<std::optional<int32_t>, std::optional<int32_t>> ParseLevelRange(std::string_view text);
std::string LevelRangeText(std::optional<int32_t> minLevel, std::optional<int32_t> maxLevel);

} // namespace tovi

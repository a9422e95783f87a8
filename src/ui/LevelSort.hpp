// Sorting and finding levels: the keys the library can be sorted by, each either way round, and
// the filters over it. Plain values in, an order out; the menu's list and `toviplayer levels`
// both go through here.
#pragma once

#include "ui/LevelDetails.hpp"
#include "ui/LevelLibrary.hpp"
#include "ui/LevelPlays.hpp"
#include "util/LevelListNames.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

enum class LevelSortKey { Title, Level, Difficulty, Composer, Charter, Added, Played, Best, Plays };

// The keys' names on the command line and in the settings store: kLevelSortKeyNames.
std::string_view LevelSortKeyName(LevelSortKey key);
std::optional<LevelSortKey> LevelSortKeyNamed(std::string_view name);

// What a level is sorted and found by.
struct LevelSortValues {
    // The folder's name: the title key sorts by it, in the library's natural order, so that the
    // list does not move as packs are read.
    std::string folderName;
    // As the menu shows them (a pack's own once read).
    std::string title;
    // Empty when not known.
    std::string composer;
    std::string charter;
    // Absent when the level has no number.
    std::optional<int32_t> level;
    // The difficulty class its own level text names ("HD Lv.13"), as LevelInfo::HarderLV.
    std::optional<int> difficulty;
    int64_t added{0};
    LevelPlays plays;
    bool favourite{false};
    // The title, the folder's title, the composer, the charter and the pack's tags, lowercased,
    // one per line: what a search looks in.
    std::string searchText;

    bool operator==(const LevelSortValues&) const = default;
};

LevelSortValues SortValuesOf(const LevelEntry& entry, const LevelDetails* details, const LevelPlays& plays,
                             bool favourite);

// Puts `order` (indices into `levels`) in the key's order, or its reverse. Levels without a value
// for the key come last either way; levels the key ranks equal keep the order they had.
void SortLevels(std::vector<int>& order, std::span<const LevelSortValues> levels, LevelSortKey key,
                bool reverse);

enum class PlayedFilter { All, Played, NotPlayed };

struct LevelFilter {
    // Found in the title, the composer, the charter or the tags, ignoring case; empty finds all.
    std::string text;
    std::optional<int> difficulty;
    // Levels from minLevel to maxLevel, both included; a level without a number is left out while
    // either is set.
    std::optional<int32_t> minLevel;
    std::optional<int32_t> maxLevel;
    PlayedFilter played{PlayedFilter::All};
    bool favouritesOnly{false};

    bool operator==(const LevelFilter&) const = default;
};

bool LevelMatches(const LevelSortValues& level, const LevelFilter& filter);

// ASCII letters lowercased, as searches compare them.
std::string FoldCase(std::string_view text);

} // namespace tovi

/*
 * Turns what is known of a level into plain comparable values, then orders and filters levels by
 * these alone. SortValuesOf merges the folder name's fields with the pack's own, which win once
 * read, and builds the lowercased search text. SortLevels asks CompareBy about each pair and falls
 * back on HasValue when either side has nothing to compare. LevelMatches tests one level against
 * the filters and folds the searched text the same way, so that both sides agree.
 */
#include "ui/LevelSort.hpp"

#include "play/LevelInfo.hpp"
#include "ui/LevelLabels.hpp"
#include "ui/NaturalOrder.hpp"

#include <algorithm>

namespace tovi {
namespace {

// "HD Lv.13", "hd 13", "SP": the class its first word names.
std::optional<int> DifficultyOf(std::string_view levelText) {
    // "hd 13" gives "hd"; without a separator the search gives npos, which min cuts to the length,
    // so "SP" is taken whole.
    const size_t end = std::min(levelText.find_first_of(" \t."), levelText.size());
    const std::string word = FoldCase(levelText.substr(0, end));
    for (int lv = 0; lv < 5; ++lv) {
        if (word == FoldCase(LevelInfo::HarderName(static_cast<LevelInfo::HarderLV>(lv)))) {
            return lv;
        }
    }
    return std::nullopt;
}

// Negative, zero or positive as a sorts before, with, or after b; nothing when either has no value
// (the one without goes last).
template <class T>
int Compare(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

template <class T>
std::optional<int> CompareKnown(const std::optional<T>& a, const std::optional<T>& b) {
    if (!a || !b) {
        return std::nullopt;
    }
    return Compare(*a, *b);
}

std::optional<int> CompareTexts(const std::string& a, const std::string& b) {
    // An empty text stands for unknown here, as an absent optional does in CompareKnown.
    if (a.empty() || b.empty()) {
        return std::nullopt;
    }
    return CompareNaturallyLoosely(a, b);
}

// The order of two levels by the key; nothing when either has no value for it.
std::optional<int> CompareBy(const LevelSortValues& a, const LevelSortValues& b, LevelSortKey key) {
    switch (key) {
    case LevelSortKey::Title:
        return CompareNaturally(a.folderName, b.folderName);
    case LevelSortKey::Level:
        return CompareKnown(a.level, b.level);
    case LevelSortKey::Difficulty:
        return CompareKnown(a.difficulty, b.difficulty);
    case LevelSortKey::Composer:
        return CompareTexts(a.composer, b.composer);
    case LevelSortKey::Charter:
        return CompareTexts(a.charter, b.charter);
    case LevelSortKey::Added:
        return Compare(a.added, b.added);
    case LevelSortKey::Played:
        return CompareKnown(a.plays.lastPlayed, b.plays.lastPlayed);
    case LevelSortKey::Best:
        return CompareKnown(a.plays.best, b.plays.best);
    case LevelSortKey::Plays:
        return CompareKnown(a.plays.count, b.plays.count);
    }
    return 0;
}

// What counts as missing here must agree with CompareBy: where that gives nothing for a pair, this
// decides which of the two goes last.
bool HasValue(const LevelSortValues& level, LevelSortKey key) {
    switch (key) {
    case LevelSortKey::Level:
        return level.level.has_value();
    case LevelSortKey::Difficulty:
        return level.difficulty.has_value();
    case LevelSortKey::Composer:
        return !level.composer.empty();
    case LevelSortKey::Charter:
        return !level.charter.empty();
    case LevelSortKey::Played:
        return level.plays.lastPlayed.has_value();
    case LevelSortKey::Best:
        return level.plays.best.has_value();
    case LevelSortKey::Plays:
        return level.plays.count.has_value();
    case LevelSortKey::Title:
    case LevelSortKey::Added:
        return true;
    }
    return true;
}

// A folder name's two descriptive fields, "Composer,Charter"; "Unknown" is none.
std::pair<std::string, std::string> FieldsOf(const std::string& levelInfo) {
    const size_t comma = levelInfo.find(',');
    // Without a comma the whole text is the first field. With several only the first one splits,
    // so "A,B,C" gives "A" and "B,C".
    std::string first = levelInfo.substr(0, comma);
    std::string second = comma == std::string::npos ? std::string() : levelInfo.substr(comma + 1);
    const auto known = [](std::string& text) {
        if (text == "Unknown") {
            text.clear();
        }
    };
    known(first);
    known(second);
    return {std::move(first), std::move(second)};
}

} // namespace

std::string_view LevelSortKeyName(LevelSortKey key) {
    // The names must stand in the enum's order: the key is the index here, and LevelSortKeyNamed
    // turns the index back into the key.
    return kLevelSortKeyNames[static_cast<size_t>(key)];
}

std::optional<LevelSortKey> LevelSortKeyNamed(std::string_view name) {
    const auto found = std::find(kLevelSortKeyNames.begin(), kLevelSortKeyNames.end(), name);
    if (found == kLevelSortKeyNames.end()) {
        return std::nullopt;
    }
    return static_cast<LevelSortKey>(found - kLevelSortKeyNames.begin());
}

std::string FoldCase(std::string_view text) {
    std::string out(text);
    // Bytes outside A to Z pass unchanged, so the bytes of UTF-8 letters are not broken.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

LevelSortValues SortValuesOf(const LevelEntry& entry, const LevelDetails* details, const LevelPlays& plays,
                             bool favourite) {
    LevelSortValues values;
    const LevelLabels labels = LabelsOf(entry, details);
    values.folderName = entry.name;
    values.title = labels.title;
    std::tie(values.composer, values.charter) = FieldsOf(entry.values.levelInfo);
    // A level of -1 in the folder's values means that there is no number.
    values.level = entry.values.level != -1 ? std::optional<int32_t>(entry.values.level) : std::nullopt;
    std::vector<std::string> tags;
    if (details != nullptr && details->pack) {
        const PackInfo& pack = *details->pack;
        // Either of the two in the pack replaces both: a pack that names just its composer leaves
        // the charter unknown instead of mixing in the folder's.
        if (pack.composer || pack.charter) {
            values.composer = pack.composer.value_or("");
            values.charter = pack.charter.value_or("");
        }
        if (pack.level) {
            values.level = pack.level;
        }
        if (pack.levelText) {
            values.difficulty = DifficultyOf(*pack.levelText);
        }
        tags = pack.tags;
    }
    values.added = entry.added;
    values.plays = plays;
    values.favourite = favourite;
    // The newlines keep a search from matching across the end of one field and the start of the
    // next.
    values.searchText = FoldCase(values.title) + '\n' + FoldCase(entry.values.title) + '\n' +
                        FoldCase(values.composer) + '\n' + FoldCase(values.charter);
    for (const std::string& tag : tags) {
        values.searchText += '\n' + FoldCase(tag);
    }
    return values;
}

void SortLevels(std::vector<int>& order, std::span<const LevelSortValues> levels, LevelSortKey key,
                bool reverse) {
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        const LevelSortValues& a = levels[static_cast<size_t>(left)];
        const LevelSortValues& b = levels[static_cast<size_t>(right)];
        const std::optional<int> order = CompareBy(a, b, key);
        // Two levels without a value rank equal, and one with a value goes before one without. The
        // direction plays no part here, which keeps the unknown ones last when reversed.
        if (!order) {
            return HasValue(a, key) && !HasValue(b, key);
        }
        // Turning the test round, not the finished list, lets equal levels keep their order:
        // levels 3a, 5, 3b reversed give 5, 3a, 3b.
        return reverse ? *order > 0 : *order < 0;
    });
}

bool LevelMatches(const LevelSortValues& level, const LevelFilter& filter) {
    if (filter.favouritesOnly && !level.favourite) {
        return false;
    }
    // For NotPlayed the right side is false, so a played level differs from it and is dropped; for
    // Played it is true and drops the others.
    if (filter.played != PlayedFilter::All &&
        level.plays.played() != (filter.played == PlayedFilter::Played)) {
        return false;
    }
    // A level without a class equals no class that can be set, so it is left out too.
    if (filter.difficulty && level.difficulty != filter.difficulty) {
        return false;
    }
    // The number is read only once it is known to be there. With 10 to 14 set, levels 10 and 14
    // pass while 9 and 15 do not.
    if ((filter.minLevel || filter.maxLevel) &&
        (!level.level || (filter.minLevel && *level.level < *filter.minLevel) ||
         (filter.maxLevel && *level.level > *filter.maxLevel))) {
        return false;
    }
    return filter.text.empty() || level.searchText.find(FoldCase(filter.text)) != std::string::npos;
}

} // namespace tovi

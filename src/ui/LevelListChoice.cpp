/*
 * Translates the level list's sort order, filters and favourites between their in-memory form and
 * the stored settings. Choices are stored as names and a range text, favourites as a JSON array of
 * strings. Reading never fails on values it does not recognise: they fall back to a default or are
 * passed over. Storing writes each setting separately and only logs a failure.
 */
#include "ui/LevelListChoice.hpp"

#include "chart/JsonWriter.hpp"
#include "engine/Log.hpp"
#include "util/SettingTable.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>
#include <charconv>
#include <simdjson.h>

namespace tovi {
namespace {

// The whole trimmed text must be one number that fits: "12" gives 12, while "12a", an empty text
// or an overflowing value gives nothing.
std::optional<int32_t> Number(std::string_view text) {
    text = TrimWhiteSpace(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

template <size_t N>
size_t IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    // An unknown name gives 0, the same as the first name, so readers of the filter settings treat
    // entry 0 as their default.
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : static_cast<size_t>(found - names.begin());
}

template <class T, class V>
void Store(T SettingsSnapshot::*field, V&& value) {
    // The error is caught for each setting, so the calls that follow in StoreLevelListChoice still
    // run.
    try {
        WriteSetting(field, std::forward<V>(value));
    } catch (const Error& e) {
        Log::Warning("The library's order was not stored: " + e.Describe());
    }
}

} // namespace

std::pair<std::optional<int32_t>, std::optional<int32_t>> ParseLevelRange(std::string_view text) {
    text = TrimWhiteSpace(text);
    if (text.empty()) {
        return {};
    }
    // The dash between the numbers, not a minus sign in front of the first; a dash in front of
    // one number alone is "up to" it.
    size_t dash = text.find('-', 1);
    // The search began at the second character. "12-14" splits at 2 and "-3-5" at its second dash,
    // but "-5" had no match, so its leading dash becomes the split and leaves the lower end open.
    if (dash == std::string_view::npos && text.front() == '-') {
        dash = 0;
    }
    if (dash == std::string_view::npos) {
        const std::optional<int32_t> level = Number(text);
        return {level, level};
    }
    const std::string_view low = TrimWhiteSpace(text.substr(0, dash));
    const std::string_view high = TrimWhiteSpace(text.substr(dash + 1));
    std::optional<int32_t> minLevel = Number(low);
    std::optional<int32_t> maxLevel = Number(high);
    // An empty side is an open end, but a side with unreadable text drops the whole range: "10-"
    // means from 10 up, "10-x" means no limits.
    if ((!low.empty() && !minLevel) || (!high.empty() && !maxLevel)) {
        return {};
    }
    return {minLevel, maxLevel};
}

std::string LevelRangeText(std::optional<int32_t> minLevel, std::optional<int32_t> maxLevel) {
    if (!minLevel && !maxLevel) {
        return {};
    }
    // Both ends are set if they are equal here, since two empty ones returned above. 12 and 12
    // give "12", 12 with no upper end gives "12-", and 14 with no lower end gives "-14".
    if (minLevel == maxLevel) {
        return std::to_string(*minLevel);
    }
    return (minLevel ? std::to_string(*minLevel) : std::string()) + "-" +
           (maxLevel ? std::to_string(*maxLevel) : std::string());
}

LevelListChoice ReadLevelListChoice() {
    const SettingsSnapshot stored = ReadSettingsSnapshot();
    LevelListChoice choice;
    choice.sort = LevelSortKeyNamed(stored.levelSort).value_or(LevelSortKey::Title);
    choice.reverse = stored.levelSortReverse;
    choice.filter.favouritesOnly = stored.levelFilterFavourites;
    // The cast needs the values of PlayedFilter to follow the order of kPlayedFilterNames; storing
    // indexes the same table by the value.
    choice.filter.played = static_cast<PlayedFilter>(IndexOf(kPlayedFilterNames, stored.levelFilterPlayed));
    const size_t lv = IndexOf(kClassFilterNames, stored.levelFilterClass);
    // Name 0 stands for no class filter, so the classes sit one place further on: index 3 is
    // difficulty 2, and storing adds the 1 back.
    choice.filter.difficulty = lv == 0 ? std::nullopt : std::optional<int>(static_cast<int>(lv) - 1);
    std::tie(choice.filter.minLevel, choice.filter.maxLevel) = ParseLevelRange(stored.levelFilterLevels);
    return choice;
}

void StoreLevelListChoice(const LevelListChoice& choice) {
    Store(&SettingsSnapshot::levelSort, std::string(LevelSortKeyName(choice.sort)));
    Store(&SettingsSnapshot::levelSortReverse, choice.reverse);
    Store(&SettingsSnapshot::levelFilterFavourites, choice.filter.favouritesOnly);
    Store(&SettingsSnapshot::levelFilterPlayed,
          std::string(kPlayedFilterNames[static_cast<size_t>(choice.filter.played)]));
    Store(&SettingsSnapshot::levelFilterClass,
          std::string(
              kClassFilterNames[choice.filter.difficulty ? static_cast<size_t>(*choice.filter.difficulty) + 1
                                                         : 0]));
    Store(&SettingsSnapshot::levelFilterLevels,
          LevelRangeText(choice.filter.minLevel, choice.filter.maxLevel));
}

std::set<std::string> ReadFavouriteLevels() {
    std::set<std::string> favourites;
    const std::string text = ReadSetting(&SettingsSnapshot::favouriteLevels);
    simdjson::dom::parser parser;
    simdjson::dom::array names;
    // Text that is not JSON and JSON that is not an array both end up here, as the parser carries
    // its error through the chain.
    if (parser.parse(text).get_array().get(names) != simdjson::SUCCESS) {
        Log::Warning("The stored favourite levels are not a list of names; none are favourites");
        return favourites;
    }
    for (const simdjson::dom::element name : names) {
        std::string_view value;
        // Elements that are not strings are passed over and the rest still count. The view points
        // into the parser's memory, so the set keeps its own copy.
        if (name.get_string().get(value) == simdjson::SUCCESS) {
            favourites.emplace(value);
        }
    }
    return favourites;
}

// The set is ordered and free of duplicates, so the same favourites are always written as the same
// list.
void StoreFavouriteLevels(const std::set<std::string>& favourites) {
    JsonWriter json;
    json.BeginArray();
    for (const std::string& name : favourites) {
        json.String(name);
    }
    json.EndArray();
    Store(&SettingsSnapshot::favouriteLevels, json.Take());
}

} // namespace tovi

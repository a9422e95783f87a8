// The settings table: every stored setting once, with its key, its type (the snapshot field it
// fills), its default (the field's initialiser) and its rule. Each rule is applied when a value
// is stored, whether typed into the settings panel, given to the settings command or written by
// the program, and again when one is read: a stored value that the rule would not have stored
// (not finite, out of range, of another type, both exclusive toggles on) reads as the default,
// and the log warns once per key and store in a run. Every reader and writer of a setting goes
// through here; a new setting is a field of SettingsSnapshot and a row in SettingTable.cpp.
#pragma once

#include "engine/Error.hpp"
#include "util/SettingsSnapshot.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovi {

// A value the key's rule refuses (text where a number belongs, a folder that is not there).
class SettingValueError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "SettingValueError"; }
};

// A float entry: a finite number, written and read in the fixed format of DecimalText.hpp.
struct NumberRule {
    float SettingsSnapshot::*field;
    // Smaller numbers are stored as this one.
    float atLeast{-3.4e38f};
};

// An integer entry that holds one of a few values; anything else is stored as the default.
struct ChoiceRule {
    int SettingsSnapshot::*field;
    std::span<const int> allowed;
    // What the panel and the command show while nothing is stored, when not the default.
    std::optional<int> shownWhenAbsent{};
};

// An integer entry, 1 = on (and anything else off), typed as 1, 0, on, off, true or false.
struct ToggleRule {
    bool SettingsSnapshot::*field;
    // The toggle this one excludes: the two are stored together, each on only when the other is
    // off, so asking for both gives neither.
    bool SettingsSnapshot::*excludes{nullptr};
};

// A text entry.
struct TextRule {
    std::string SettingsSnapshot::*field;
    // The texts it may hold; any when empty.
    std::span<const std::string_view> allowed{};
    // Its exact length in bytes; any when 0.
    std::size_t length{0};
    // Stored as the absolute path of a folder that exists, and flushed to disk at once.
    bool folder{false};
    // The default when it is only known at run time; the field's initialiser otherwise.
    std::string (*fallback)(){nullptr};
    // A key: never written to the log.
    bool secret{false};
    // For texts of a form of their own: the text as it is stored, nothing for one refused; and
    // what the form is, for the refusal ("display, unlimited or a number from 30 to 1000").
    std::optional<std::string> (*normal)(std::string_view){nullptr};
    const char* form{nullptr};
};

// Whether the settings command lists a setting. A setting the player has no reason to see
// (a chart key, a choice of dialog program) is still stored and checked the same way.
enum class Listed { Yes, No };

struct SettingRow {
    std::string_view key;
    std::variant<NumberRule, ChoiceRule, ToggleRule, TextRule> rule;
    Listed listed{Listed::Yes};
};

// Every setting, in the settings panel's order, the resources folder after the panel's fields.
std::span<const SettingRow> SettingTable();

// The row of a key; nothing for a key that is not a setting.
const SettingRow* FindSetting(std::string_view key);

// The row that fills a snapshot field.
template <class T>
const SettingRow& SettingRowOf(T SettingsSnapshot::*field) {
    for (const SettingRow& row : SettingTable()) {
        const bool found = std::visit(
            [field](const auto& rule) {
                if constexpr (std::is_same_v<decltype(rule.field), T SettingsSnapshot::*>) {
                    return rule.field == field;
                } else {
                    return false;
                }
            },
            row.rule);
        if (found) {
            return row;
        }
    }
    throw std::logic_error("a snapshot field without a row in the settings table");
}

// Reads the row's key from the store into its field of `into`: its default when absent or refused.
void ReadSettingInto(const SettingRow& row, SettingsSnapshot& into);
// Stores the row's field of `from` through its rule. Raises SettingValueError for a value the
// rule refuses and PrefsError when the store cannot be written.
void WriteSettingFrom(const SettingRow& row, const SettingsSnapshot& from);

// One setting read from the store, by its snapshot field.
template <class T>
T ReadSetting(T SettingsSnapshot::*field) {
    SettingsSnapshot value;
    ReadSettingInto(SettingRowOf(field), value);
    return value.*field;
}

// One setting stored through its rule, by its snapshot field. An exclusive toggle turned on
// while the other is stored on leaves both off.
template <class T, class V>
void WriteSetting(T SettingsSnapshot::*field, V&& value) {
    SettingsSnapshot from;
    from.*field = std::forward<V>(value);
    WriteSettingFrom(SettingRowOf(field), from);
}

// Stores an exclusive toggle and the one it excludes together, as the panel's two toggles show
// them: each on only when the other is off.
void WriteExclusiveToggles(bool SettingsSnapshot::*field, bool on, bool otherOn);

// Every pair of exclusive toggles in `settings` that are both on turned off: hyper mode is judged
// by a player, never by autoplay, so asking for both gives neither.
void ApplyExclusions(SettingsSnapshot& settings);

// The value as the panel shows it: numbers in the fixed format, toggles and choices as integers.
std::string SettingText(const SettingRow& row, const SettingsSnapshot& from);
// The stored value as text, or nothing while the key holds no entry its rule takes.
std::optional<std::string> StoredSettingText(const SettingRow& row);
// What the panel and the command show while nothing is stored.
std::string DefaultSettingText(const SettingRow& row);
// Reads text typed for the row into its field of `into`, as it would be stored (the DSP buffer's
// 300 as 256, a note height of 5 as 20). Raises SettingValueError for text the rule refuses.
void ParseSettingText(const SettingRow& row, std::string_view text, SettingsSnapshot& into);

// Stores one setting from text as the panel would and answers what was stored, as text. An
// exclusive toggle turned on while the other is stored on leaves both off. Raises
// SettingValueError for a value the key refuses and std::invalid_argument for a key that is not
// a setting.
std::string StoreSetting(std::string_view key, std::string_view value);

} // namespace tovi

/*
 * Keeps the settings in one table, whose rows tie a stored key to a field of SettingsSnapshot and
 * to a rule for its values. Reading, writing, parsing and printing visit the row's rule and branch
 * on its type, so another setting of a known kind needs no new branch. Typed text is parsed into a
 * snapshot, written to Prefs from there and read back. Reading replaces a bad stored entry with
 * the default and logs it, while writing corrects a bad value or raises SettingValueError. Toggles
 * that exclude each other are settled as a pair.
 */
#include "util/SettingTable.hpp"

#include "engine/DataFolder.hpp"
#include "engine/FrameRate.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/Prefs.hpp"
#include "util/DecimalText.hpp"
#include "util/LevelListNames.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <tuple>

#ifndef TOVI_ENCRYPT_CHART_KEY
#error "TOVI_ENCRYPT_CHART_KEY must be defined by the build"
#endif

namespace tovi {
namespace {

constexpr std::array kDspBuffers{128, 256, 512, 1024, 2048};
constexpr std::array<std::string_view, 4> kFolderPickers{"auto", "portal", "zenity", "kdialog"};

// Reading a setting never makes folders: the menu makes this one when it lists it.
std::string DefaultResourcesPath() {
    return (DataFolder::Where() / "Tracks").string();
}

// The default of the EncryptChartKey row. Its rule marks it as secret, so the log messages about a
// refused entry leave the text out.
std::string BuildChartKey() {
    return TOVI_ENCRYPT_CHART_KEY;
}

using S = SettingsSnapshot;

// The frame rate as it is stored: its own words, or the number without white space.
std::optional<std::string> FrameRateSettingText(std::string_view text) {
    // The checks compare this result with their input, and a text passes only when it comes back
    // unchanged. A readable rate written in another way is refused there, so ParseSettingText has
    // to normalise it first.
    const std::optional<FrameRate> rate = ParseFrameRate(text);
    return rate ? std::optional<std::string>(FrameRateText(*rate)) : std::nullopt;
}

// The settings panel's fields first, in its order; then its toggles, the folder of levels, the
// skin, what the player never sees, and how the menu lists the library.
const auto kTable = std::to_array<SettingRow>({
    {"MusicOffset", NumberRule{&S::musicOffset}},
    {"HitSoundsVolume", NumberRule{&S::hitSoundsVolume}},
    {"PlayerName", TextRule{&S::playerName}},
    {"DspBuffer", ChoiceRule{&S::dspBuffer, kDspBuffers, 512}},
    {"NoteSize", NumberRule{&S::noteSize}},
    {"BackgroundBrightness", NumberRule{&S::backgroundBrightness}},
    {"ShowNoteHeight", NumberRule{&S::showNoteHeight, 20}},
    {"AutoPlay", ToggleRule{&S::autoPlay, &S::hyperMode}},
    {"HyperMode", ToggleRule{&S::hyperMode, &S::autoPlay}},
    {"KeyboardPlay", ToggleRule{&S::keyboardPlay}},
    {"ShowHitOffset", ToggleRule{&S::showHitOffset}},
    {"FrameRate", TextRule{&S::frameRate,
                           {},
                           0,
                           false,
                           nullptr,
                           false,
                           FrameRateSettingText,
                           "display, unlimited or a number from 30 to 1000"}},
    {"ResourcesPath", TextRule{&S::resourcesPath, {}, 0, true, DefaultResourcesPath}},
    {"ResourcePack", TextRule{&S::resourcePack}},
    {"FolderPicker", TextRule{&S::folderPicker, kFolderPickers}, Listed::No},
    {"LastPickedFolder", TextRule{&S::lastPickedFolder, {}, 0, true}, Listed::No},
    {"EncryptChartKey", TextRule{&S::encryptChartKey, {}, 32, false, BuildChartKey, true}, Listed::No},
    {"LevelSort", TextRule{&S::levelSort, kLevelSortKeyNames}},
    {"LevelSortReverse", ToggleRule{&S::levelSortReverse}},
    {"LevelFilterFavourites", ToggleRule{&S::levelFilterFavourites}},
    {"LevelFilterPlayed", TextRule{&S::levelFilterPlayed, kPlayedFilterNames}},
    {"LevelFilterClass", TextRule{&S::levelFilterClass, kClassFilterNames}},
    {"LevelFilterLevels", TextRule{&S::levelFilterLevels}},
    {"FavouriteLevels", TextRule{&S::favouriteLevels}, Listed::No},
});

// Both on is neither: hyper mode is judged by a player, never by autoplay.
std::pair<bool, bool> Exclusive(bool on, bool otherOn) {
    // Of the four combinations only on/on changes, to off/off, so applying this twice gives the
    // same as once.
    return {on && !otherOn, otherOn && !on};
}

// Takes the six words in lower case only: " on " is trimmed and accepted, "On" raises
// SettingValueError.
bool ToggleFromText(std::string_view key, std::string_view text) {
    text = TrimWhiteSpace(text);
    if (text == "1" || text == "on" || text == "true") {
        return true;
    }
    if (text == "0" || text == "off" || text == "false") {
        return false;
    }
    throw SettingValueError(std::string(key) + ": \"" + std::string(text) +
                            "\" is not 1, 0, on, off, true or false");
}

// A fallback is called at each use, because such a default is not held in a default-built
// snapshot: the resources path, for one, is put together from DataFolder::Where().
std::string TextDefault(const TextRule& rule) {
    return rule.fallback != nullptr ? rule.fallback() : SettingsSnapshot{}.*rule.field;
}

// A stored value its rule refuses is read as absent, and the log says so once per key and
// store, however often it is read.
void Refuse(std::string_view key, const std::string& message) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> warned;
    // The message is not part of the mark, so a second refusal of the same key for another reason
    // stays silent too. The line break keeps path and key apart.
    const std::string seen = Prefs::Store().Path().string() + '\n' + std::string(key);
    {
        std::lock_guard guard(lock);
        if (!warned.insert(seen).second) {
            return;
        }
    }
    // Logged after the lock is released; the lock guards the set alone.
    Log::Warning(message);
}

// The stored entry as the log names it; a secret's text stays out of the log.
std::string Describe(const PrefsValue& entry, bool secret) {
    if (const double* number = std::get_if<double>(&entry)) {
        std::array<char, 32> buffer{};
        const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *number);
        // to_chars writes no terminating zero, so its end pointer bounds the text; on failure the
        // number is left empty.
        return "number " + std::string(buffer.data(), error == std::errc() ? end : buffer.data());
    }
    if (const auto* integer = std::get_if<std::int64_t>(&entry)) {
        return "integer " + std::to_string(*integer);
    }
    if (const auto* text = std::get_if<std::string>(&entry)) {
        return secret ? std::string("text") : "text \"" + *text + "\"";
    }
    // Worded to fit RefuseEntry's sentence, between "the stored" and the reason.
    return "entry, which holds no value of its type,";
}

bool IsSecret(const SettingRow& row) {
    const auto* text = std::get_if<TextRule>(&row.rule);
    return text != nullptr && text->secret;
}

// Fills the row's field from its stored entry when the rule takes it: true then. Otherwise the
// field holds the default, and a refused entry is logged.
bool ReadStored(const SettingRow& row, SettingsSnapshot& into);

// The row's default into its field of `into`.
void FillDefault(const SettingRow& row, SettingsSnapshot& into) {
    std::visit(
        [&into](const auto& rule) {
            // A text rule may compute its default, so it goes through TextDefault; the other kinds
            // take theirs from a default-built snapshot.
            if constexpr (std::is_same_v<std::decay_t<decltype(rule)>, TextRule>) {
                into.*rule.field = TextDefault(rule);
            } else {
                into.*rule.field = SettingsSnapshot{}.*rule.field;
            }
        },
        row.rule);
}

// Joins entry, reason and default into one sentence, so `why` has to start with its verb. A stored
// DspBuffer of 300 is reported as "the stored integer 300 is not one of 128, 256, 512, 1024,
// 2048", followed by the default used instead.
void RefuseEntry(const SettingRow& row, const PrefsValue& entry, std::string_view why) {
    SettingsSnapshot defaults;
    FillDefault(row, defaults);
    std::string message = "Setting " + std::string(row.key) + ": the stored " +
                          Describe(entry, IsSecret(row)) + " " + std::string(why) + "; its default";
    // A secret's default is as secret as its stored text, so the message shows neither.
    if (!IsSecret(row)) {
        message += " " + SettingText(row, defaults);
    }
    Refuse(row.key, message + " is used instead");
}

// The entry's value when it is of type T.
template <class T>
const T* Typed(const PrefsValue& entry) {
    // Null for an entry of another type, with no conversion: an integer entry is not taken for a
    // double, nor the other way round.
    return std::get_if<T>(&entry);
}

std::optional<float> CheckedNumber(const SettingRow& row, const NumberRule& rule, const PrefsValue& entry) {
    const double* number = Typed<double>(entry);
    if (number == nullptr) {
        RefuseEntry(row, entry, "is not a number");
        return std::nullopt;
    }
    // Checked as a double first: a double beyond the float range has no float value.
    if (!std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max()) {
        RefuseEntry(row, entry, "is not a finite number");
        return std::nullopt;
    }
    const auto value = static_cast<float>(*number);
    // A stored value below the floor is refused and the default used, whereas parsing and writing
    // raise it: 5 for ShowNoteHeight is refused here but becomes 20 there.
    if (value < rule.atLeast) {
        RefuseEntry(row, entry, "is below " + FormatSettingNumber(rule.atLeast));
        return std::nullopt;
    }
    return value;
}

std::optional<int> CheckedChoice(const SettingRow& row, const ChoiceRule& rule, const PrefsValue& entry) {
    const auto* number = Typed<std::int64_t>(entry);
    if (number == nullptr) {
        RefuseEntry(row, entry, "is not an integer");
        return std::nullopt;
    }
    // Compared at 64 bits, before the cast below: 4294967808 would narrow to 512 and pass if it
    // were cast first.
    if (std::find(rule.allowed.begin(), rule.allowed.end(), *number) == rule.allowed.end()) {
        std::string allowed;
        for (const int value : rule.allowed) {
            allowed += (allowed.empty() ? "" : ", ") + std::to_string(value);
        }
        RefuseEntry(row, entry, "is not one of " + allowed);
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

std::optional<bool> CheckedToggle(const SettingRow& row, const PrefsValue& entry) {
    const auto* number = Typed<std::int64_t>(entry);
    // Toggles are stored as integers; words such as "on" are accepted in typed text only.
    if (number == nullptr || (*number != 0 && *number != 1)) {
        RefuseEntry(row, entry, "is not 0 or 1");
        return std::nullopt;
    }
    return *number == 1;
}

std::optional<std::string> CheckedText(const SettingRow& row, const TextRule& rule, const PrefsValue& entry) {
    const auto* text = Typed<std::string>(entry);
    if (text == nullptr) {
        RefuseEntry(row, entry, "is not a text");
        return std::nullopt;
    }
    // An empty list means that the rule does not limit the text to fixed words.
    if (!rule.allowed.empty() &&
        std::find(rule.allowed.begin(), rule.allowed.end(), *text) == rule.allowed.end()) {
        RefuseEntry(row, entry, "is not one it can take");
        return std::nullopt;
    }
    // The length counts bytes, not characters, and 0 means that no length is fixed.
    if (rule.length != 0 && text->size() != rule.length) {
        RefuseEntry(row, entry, "is not " + std::to_string(rule.length) + " bytes long");
        return std::nullopt;
    }
    // normal gives nullopt for a text it cannot read, and that differs from the text as well, so
    // one comparison refuses both the unreadable and the differently written. A rule with normal
    // also needs form, which ends the message.
    if (rule.normal != nullptr && rule.normal(*text) != *text) {
        RefuseEntry(row, entry, std::string("is not ") + rule.form);
        return std::nullopt;
    }
    return *text;
}

// A toggle's stored state through its own rule, without the pair's.
bool StoredOn(const SettingRow& row) {
    // ReadStored cannot serve here: two excluding toggles that are both stored as on would ask for
    // each other without end. An absent or refused entry counts as off.
    const std::optional<PrefsValue> entry = Prefs::Find(row.key);
    return entry && CheckedToggle(row, *entry).value_or(false);
}

bool ReadStored(const SettingRow& row, SettingsSnapshot& into) {
    const std::optional<PrefsValue> entry = Prefs::Find(row.key);
    return std::visit(
        [&](const auto& rule) {
            using Rule = std::decay_t<decltype(rule)>;
            // Filled first, so that each way out without a usable entry leaves the default in the
            // field and not what `into` held before.
            FillDefault(row, into);
            if (!entry) {
                return false;
            }
            if constexpr (std::is_same_v<Rule, NumberRule>) {
                const std::optional<float> value = CheckedNumber(row, rule, *entry);
                into.*rule.field = value.value_or(into.*rule.field);
                return value.has_value();
            } else if constexpr (std::is_same_v<Rule, ChoiceRule>) {
                const std::optional<int> value = CheckedChoice(row, rule, *entry);
                into.*rule.field = value.value_or(into.*rule.field);
                return value.has_value();
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                const std::optional<bool> on = CheckedToggle(row, *entry);
                if (!on) {
                    return false;
                }
                // The partner matters only when this toggle is on; an off toggle is read as it
                // stands.
                if (*on && rule.excludes != nullptr && StoredOn(SettingRowOf(rule.excludes))) {
                    // Never stored so by the panel or the command: neither is on.
                    const std::string_view other = SettingRowOf(rule.excludes).key;
                    // Sorted by name, so both rows of the pair build the same mark,
                    // "AutoPlay+HyperMode", and the warning is logged once even when both are
                    // read.
                    const auto [first, second] = std::minmax(row.key, other);
                    Refuse(std::string(first) + "+" + std::string(second),
                           "Settings " + std::string(first) + " and " + std::string(second) +
                               " are both stored as on, but each excludes the other; both are off instead");
                    return false;
                }
                into.*rule.field = *on;
                return true;
            } else {
                std::optional<std::string> value = CheckedText(row, rule, *entry);
                if (value) {
                    into.*rule.field = std::move(*value);
                }
                return value.has_value();
            }
        },
        row.rule);
}

} // namespace

std::span<const SettingRow> SettingTable() {
    return kTable;
}

// Matches the key exactly, case included, and gives null for an unknown one. The pointer leads
// into the constant table, so the caller does not own it.
const SettingRow* FindSetting(std::string_view key) {
    const auto found =
        std::find_if(kTable.begin(), kTable.end(), [key](const SettingRow& row) { return row.key == key; });
    return found != kTable.end() ? &*found : nullptr;
}

// Drops the answer whether the value was stored; StoredSettingText is the way to learn that.
void ReadSettingInto(const SettingRow& row, SettingsSnapshot& into) {
    ReadStored(row, into);
}

// Each rule meets a bad value in its own way: a finite number below its floor is raised, an
// unlisted choice becomes the default, and a text that breaks its rule raises SettingValueError
// before anything is set.
void WriteSettingFrom(const SettingRow& row, const SettingsSnapshot& from) {
    const SettingsSnapshot defaults;
    std::visit(
        [&](const auto& rule) {
            using Rule = std::decay_t<decltype(rule)>;
            const auto value = from.*rule.field;
            if constexpr (std::is_same_v<Rule, NumberRule>) {
                // Has to come before std::max, which returns its first argument when that is NaN
                // and would pass it on to the store.
                if (!std::isfinite(value)) {
                    throw SettingValueError(std::string(row.key) + ": " + FormatSettingNumber(value) +
                                            " is not a finite number");
                }
                Prefs::SetFloat(row.key, std::max(value, rule.atLeast));
            } else if constexpr (std::is_same_v<Rule, ChoiceRule>) {
                const bool allowed =
                    std::find(rule.allowed.begin(), rule.allowed.end(), value) != rule.allowed.end();
                Prefs::SetInt(row.key, allowed ? value : defaults.*rule.field);
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                if (rule.excludes == nullptr) {
                    Prefs::SetInt(row.key, value ? 1 : 0);
                } else {
                    // The partner's state is taken from the store and not from `from`, since
                    // StoreSetting passes a snapshot in which one field alone was parsed. Turning
                    // AutoPlay on while HyperMode is stored as 1 stores 0 for both.
                    WriteExclusiveToggles(rule.field, value, StoredOn(SettingRowOf(rule.excludes)));
                }
            } else {
                if (!rule.allowed.empty() &&
                    std::find(rule.allowed.begin(), rule.allowed.end(), value) == rule.allowed.end()) {
                    throw SettingValueError(std::string(row.key) + ": \"" + value +
                                            "\" is not one it can take");
                }
                if (rule.length != 0 && value.size() != rule.length) {
                    throw SettingValueError(std::string(row.key) + " must be " + std::to_string(rule.length) +
                                            " bytes long");
                }
                if (rule.normal != nullptr && rule.normal(value) != value) {
                    throw SettingValueError(std::string(row.key) + ": \"" + value + "\" is not " + rule.form);
                }
                if (!rule.folder) {
                    Prefs::SetString(row.key, value);
                    return;
                }
                std::error_code error;
                // Made absolute so that the stored path does not depend on the directory a later
                // run starts in.
                const std::filesystem::path folder =
                    std::filesystem::absolute(std::filesystem::path(value), error);
                // The error_code overloads report failures instead of throwing, so a folder that
                // cannot be examined ends in the same SettingValueError as one that is missing.
                if (error || !std::filesystem::is_directory(folder, error)) {
                    throw SettingValueError(std::string(row.key) + ": " + value + " is not a folder");
                }
                // Takes "." and ".." out of the path's text without asking the disk: "/a/./b/../c"
                // becomes "/a/c".
                Prefs::SetString(row.key, folder.lexically_normal().string());
                // Only the folder case calls Prefs::Save here; the other branches end with setting
                // the value.
                Prefs::Save();
            }
        },
        row.rule);
}

// `field` must belong to a toggle that names a partner; std::get throws for a row with another
// kind of rule. Both keys are written, so an old "on" of the partner cannot outlast the decision.
void WriteExclusiveToggles(bool SettingsSnapshot::*field, bool on, bool otherOn) {
    const auto& rule = std::get<ToggleRule>(SettingRowOf(field).rule);
    const auto [stored, otherStored] = Exclusive(on, otherOn);
    Prefs::SetInt(SettingRowOf(field).key, stored ? 1 : 0);
    Prefs::SetInt(SettingRowOf(rule.excludes).key, otherStored ? 1 : 0);
}

void ApplyExclusions(SettingsSnapshot& settings) {
    for (const SettingRow& row : kTable) {
        if (const auto* toggle = std::get_if<ToggleRule>(&row.rule);
            toggle != nullptr && toggle->excludes != nullptr) {
            // Exclusive returns copies, so both old values are read before either is assigned. A
            // pair whose rows name each other is met twice; the second time at most one is on and
            // nothing changes.
            std::tie(settings.*toggle->field, settings.*toggle->excludes) =
                Exclusive(settings.*toggle->field, settings.*toggle->excludes);
        }
    }
}

// Prints the field as it stands, without checking it against the rule. Numbers take the shortest
// form that reads back the same, and toggles become 1 or 0, which ParseSettingText accepts again.
std::string SettingText(const SettingRow& row, const SettingsSnapshot& from) {
    return std::visit(
        [&](const auto& rule) -> std::string {
            using Rule = std::decay_t<decltype(rule)>;
            if constexpr (std::is_same_v<Rule, NumberRule>) {
                return FormatSettingNumber(from.*rule.field);
            } else if constexpr (std::is_same_v<Rule, ChoiceRule>) {
                return std::to_string(from.*rule.field);
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                return from.*rule.field ? "1" : "0";
            } else {
                return from.*rule.field;
            }
        },
        row.rule);
}

std::optional<std::string> StoredSettingText(const SettingRow& row) {
    SettingsSnapshot value;
    // False for an absent entry, a refused one and a toggle whose partner is stored as on together
    // with it, so nullopt tells the caller that the default is in use.
    if (!ReadStored(row, value)) {
        return std::nullopt;
    }
    return SettingText(row, value);
}

std::string DefaultSettingText(const SettingRow& row) {
    SettingsSnapshot defaults;
    FillDefault(row, defaults);
    if (const auto* choice = std::get_if<ChoiceRule>(&row.rule);
        choice != nullptr && choice->shownWhenAbsent) {
        // Changes what is shown, not what is read: for DspBuffer this gives 512, while
        // ReadSettingInto fills in the snapshot's own default.
        defaults.*choice->field = *choice->shownWhenAbsent;
    }
    return SettingText(row, defaults);
}

// Changes the row's field of `into` alone, and a text that raises SettingValueError leaves even
// that as it was. Listed words, lengths and folders are not checked here but in WriteSettingFrom.
void ParseSettingText(const SettingRow& row, std::string_view text, SettingsSnapshot& into) {
    const SettingsSnapshot defaults;
    std::visit(
        [&](const auto& rule) {
            using Rule = std::decay_t<decltype(rule)>;
            if constexpr (std::is_same_v<Rule, NumberRule>) {
                const std::optional<float> number = ParseSettingNumber(text);
                if (!number) {
                    throw SettingValueError(std::string(row.key) + ": \"" + std::string(text) +
                                            "\" is not a finite number");
                }
                into.*rule.field = std::max(*number, rule.atLeast);
            } else if constexpr (std::is_same_v<Rule, ChoiceRule>) {
                const std::optional<int32_t> number = ParseDecimalInt(text);
                const bool allowed = number && std::find(rule.allowed.begin(), rule.allowed.end(), *number) !=
                                                   rule.allowed.end();
                // Text that is no integer, or an integer outside the list, becomes the default
                // without an error: "300" for DspBuffer is replaced, not refused.
                into.*rule.field = allowed ? *number : defaults.*rule.field;
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                into.*rule.field = ToggleFromText(row.key, text);
            } else if (rule.normal != nullptr) {
                // Text that normal cannot read is kept as typed, so that WriteSettingFrom refuses
                // it and can quote it in its message.
                into.*rule.field = rule.normal(text).value_or(std::string(text));
            } else {
                into.*rule.field = std::string(text);
            }
        },
        row.rule);
}

// Parses, writes and reads back, so the returned text is what took effect and may differ from what
// was typed: "5" for ShowNoteHeight is raised to the floor and comes back as "20".
std::string StoreSetting(std::string_view key, std::string_view value) {
    const SettingRow* row = FindSetting(key);
    // Unlisted rows are refused just like unknown keys, so EncryptChartKey or FavouriteLevels
    // cannot be set this way.
    if (row == nullptr || row->listed == Listed::No) {
        throw std::invalid_argument(std::string(key) + " is not a setting");
    }
    SettingsSnapshot typed;
    ParseSettingText(*row, value, typed);
    WriteSettingFrom(*row, typed);
    return StoredSettingText(*row).value_or("");
}

} // namespace tovi

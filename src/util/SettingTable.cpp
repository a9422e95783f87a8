#include "util/SettingTable.hpp"

#include "engine/DataFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "util/DecimalText.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <tuple>

#ifndef TOVI_ENCRYPT_CHART_KEY
#error "TOVI_ENCRYPT_CHART_KEY must be defined by the build"
#endif

namespace tovi {
namespace {

constexpr std::array kDspBuffers{128, 256, 512, 1024, 2048};
constexpr std::array<std::string_view, 4> kFolderPickers{"auto", "portal", "zenity", "kdialog"};

std::string DefaultResourcesPath() {
    return (DataFolder::Path() / "Tracks").string();
}

std::string BuildChartKey() {
    return TOVI_ENCRYPT_CHART_KEY;
}

using S = SettingsSnapshot;

// The settings panel's fields first, in its order; then its toggles, the folder of levels and what
// the player never sees.
const std::array<SettingRow, 14> kTable{{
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
    {"ResourcesPath", TextRule{&S::resourcesPath, {}, 0, true, DefaultResourcesPath}},
    {"FolderPicker", TextRule{&S::folderPicker, kFolderPickers}, Listed::No},
    {"EncryptChartKey", TextRule{&S::encryptChartKey, {}, 32, false, BuildChartKey}, Listed::No},
}};

// Both on is neither: hyper mode is judged by a player, never by autoplay.
std::pair<bool, bool> Exclusive(bool on, bool otherOn) {
    return {on && !otherOn, otherOn && !on};
}

bool StoredOn(std::string_view key) {
    return Prefs::GetInt(key, 0) == 1;
}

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

std::string TextDefault(const TextRule& rule) {
    return rule.fallback != nullptr ? rule.fallback() : SettingsSnapshot{}.*rule.field;
}

} // namespace

std::span<const SettingRow> SettingTable() {
    return kTable;
}

const SettingRow* FindSetting(std::string_view key) {
    const auto found =
        std::find_if(kTable.begin(), kTable.end(), [key](const SettingRow& row) { return row.key == key; });
    return found != kTable.end() ? &*found : nullptr;
}

void ReadSettingInto(const SettingRow& row, SettingsSnapshot& into) {
    const SettingsSnapshot defaults;
    std::visit(
        [&](const auto& rule) {
            using Rule = std::decay_t<decltype(rule)>;
            if constexpr (std::is_same_v<Rule, NumberRule>) {
                into.*rule.field = Prefs::GetFloat(row.key, defaults.*rule.field);
            } else if constexpr (std::is_same_v<Rule, ChoiceRule>) {
                into.*rule.field = Prefs::GetInt(row.key, defaults.*rule.field);
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                const bool on = StoredOn(row.key);
                into.*rule.field = rule.excludes == nullptr
                                       ? on
                                       : Exclusive(on, StoredOn(SettingRowOf(rule.excludes).key)).first;
            } else {
                into.*rule.field = Prefs::HasKey(row.key) ? Prefs::GetString(row.key) : TextDefault(rule);
            }
        },
        row.rule);
}

void WriteSettingFrom(const SettingRow& row, const SettingsSnapshot& from) {
    const SettingsSnapshot defaults;
    std::visit(
        [&](const auto& rule) {
            using Rule = std::decay_t<decltype(rule)>;
            const auto value = from.*rule.field;
            if constexpr (std::is_same_v<Rule, NumberRule>) {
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
                    WriteExclusiveToggles(rule.field, value, StoredOn(SettingRowOf(rule.excludes).key));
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
                if (!rule.folder) {
                    Prefs::SetString(row.key, value);
                    return;
                }
                std::error_code error;
                const std::filesystem::path folder =
                    std::filesystem::absolute(std::filesystem::path(value), error);
                if (error || !std::filesystem::is_directory(folder, error)) {
                    throw SettingValueError(std::string(row.key) + ": " + value + " is not a folder");
                }
                Prefs::SetString(row.key, folder.lexically_normal().string());
                Prefs::Save();
            }
        },
        row.rule);
}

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
            std::tie(settings.*toggle->field, settings.*toggle->excludes) =
                Exclusive(settings.*toggle->field, settings.*toggle->excludes);
        }
    }
}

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
    if (!Prefs::HasKey(row.key)) {
        return std::nullopt;
    }
    SettingsSnapshot value;
    ReadSettingInto(row, value);
    return SettingText(row, value);
}

std::string DefaultSettingText(const SettingRow& row) {
    SettingsSnapshot defaults;
    if (const auto* choice = std::get_if<ChoiceRule>(&row.rule);
        choice != nullptr && choice->shownWhenAbsent) {
        defaults.*choice->field = *choice->shownWhenAbsent;
    } else if (const auto* text = std::get_if<TextRule>(&row.rule)) {
        defaults.*text->field = TextDefault(*text);
    }
    return SettingText(row, defaults);
}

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
                into.*rule.field = allowed ? *number : defaults.*rule.field;
            } else if constexpr (std::is_same_v<Rule, ToggleRule>) {
                into.*rule.field = ToggleFromText(row.key, text);
            } else {
                into.*rule.field = std::string(text);
            }
        },
        row.rule);
}

std::string StoreSetting(std::string_view key, std::string_view value) {
    const SettingRow* row = FindSetting(key);
    if (row == nullptr || row->listed == Listed::No) {
        throw std::invalid_argument(std::string(key) + " is not a setting");
    }
    SettingsSnapshot typed;
    ParseSettingText(*row, value, typed);
    WriteSettingFrom(*row, typed);
    return StoredSettingText(*row).value_or("");
}

} // namespace tovi

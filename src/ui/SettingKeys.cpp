/*
 * Lists the settings a player can change, reads one back as text and stores one from text.
 * StoreSetting checks that the key is in the SettingKeys table, then sends the value through the
 * check for its kind; a refused value throws before anything is written. IsNumber and IsToggle
 * decide the kind by name, and StoredSettingText makes the same split, so the type written is the
 * type read. A new key needs a table row, and is kept as a string unless one of those tests names
 * it.
 */
#include "ui/SettingKeys.hpp"

#include "engine/prefs/Prefs.hpp"
#include "ui/FileManager.hpp"
#include "ui/SettingsForm.hpp"
#include "ui/SkinLibrary.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tovi {
namespace {

// Autoplay and hyper mode exclude each other.
bool IsExclusiveToggle(std::string_view key) {
    return key == "AutoPlay" || key == "HyperMode";
}

bool IsToggle(std::string_view key) {
    return IsExclusiveToggle(key) || key == "KeyboardPlay" || key == "ShowHitOffset";
}

bool IsNumber(std::string_view key) {
    return key == "NoteSize" || key == "HitSoundsVolume" || key == "MusicOffset" ||
           key == "BackgroundBrightness" || key == "ShowNoteHeight";
}

bool ToggleFromText(std::string_view key, std::string_view text) {
    // Case counts: " on " is trimmed and accepted, while "On" ends in the exception below.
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

// The name of the program's own look, or of a skin in the library that can be used.
std::string UsableSkinName(std::string_view text) {
    const std::string name(TrimWhiteSpace(text));
    // Blank text means the built-in look and is answered without searching the skins folder.
    if (name.empty() || name == kDefaultSkin) {
        return std::string(kDefaultSkin);
    }
    try {
        // Called for its check alone: the entry it returns is dropped, and its ResourcePackError
        // becomes the error StoreSetting raises for a refused value.
        UsableSkin(SkinsFolder(), name);
    } catch (const ResourcePackError& e) {
        throw SettingValueError(e.what());
    }
    return name;
}

} // namespace

const std::vector<SettingKey>& SettingKeys() {
    static const std::vector<SettingKey> keys = {
        {"MusicOffset", "0"},
        {"HitSoundsVolume", "0.6"},
        {"PlayerName", "Guest"},
        {"DspBuffer", "512"},
        {"NoteSize", "0.055"},
        {"BackgroundBrightness", "0.5"},
        {"ShowNoteHeight", "50"},
        {"AutoPlay", "0"},
        {"HyperMode", "0"},
        {"KeyboardPlay", "0"},
        {"ShowHitOffset", "0"},
        {"ResourcePack", std::string(kDefaultSkin)},
        {"ResourcesPath", FileManager::DefaultResourcesPath()},
    };
    return keys;
}

std::optional<std::string> StoredSettingText(std::string_view key) {
    if (!Prefs::HasKey(key)) {
        return std::nullopt;
    }
    if (IsNumber(key)) {
        return FormatSettingNumber(Prefs::GetFloat(key));
    }
    if (key == "DspBuffer" || IsToggle(key)) {
        return std::to_string(Prefs::GetInt(key));
    }
    return Prefs::GetString(key);
}

std::string StoreSetting(std::string_view key, std::string_view value) {
    const std::vector<SettingKey>& keys = SettingKeys();
    if (std::none_of(keys.begin(), keys.end(), [&](const SettingKey& k) { return k.name == key; })) {
        throw std::invalid_argument(std::string(key) + " is not a setting");
    }
    if (IsNumber(key)) {
        std::optional<float> number = ParseSettingNumber(value);
        if (!number) {
            throw SettingValueError(std::string(key) + ": \"" + std::string(value) +
                                    "\" is not a finite number");
        }
        // A height of 5 is raised to 20 rather than refused, and the text returned at the end is
        // that of 20.
        if (key == "ShowNoteHeight") {
            number = std::max(*number, 20.0f);
        }
        Prefs::SetFloat(key, *number);
    } else if (key == "DspBuffer") {
        Prefs::SetInt(key, DspBufferFromText(value));
    } else if (key == "KeyboardPlay" || key == "ShowHitOffset") {
        Prefs::SetInt(key, ToggleFromText(key, value) ? 1 : 0);
    } else if (IsExclusiveToggle(key)) {
        const bool on = ToggleFromText(key, value);
        const std::string_view other = key == "AutoPlay" ? "HyperMode" : "AutoPlay";
        // Must be read before the two writes, since the second one may change it. With HyperMode
        // at 1, turning AutoPlay on writes 0 and 0, and turning it off leaves HyperMode at 1; with
        // HyperMode at 0, turning AutoPlay on writes 1 and 0.
        const bool otherOn = Prefs::GetInt(other, 0) == 1;
        Prefs::SetInt(key, on && !otherOn ? 1 : 0);
        Prefs::SetInt(other, otherOn && !on ? 1 : 0);
    } else if (key == "ResourcePack") {
        Prefs::SetString(key, UsableSkinName(value));
    } else if (key == "ResourcesPath") {
        std::error_code error;
        // A relative path is resolved now, so the stored value keeps its meaning when the program
        // later starts in another folder. The error_code forms let a failed lookup end in
        // SettingValueError instead of a filesystem exception.
        const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(value), error);
        if (error || !std::filesystem::is_directory(folder, error)) {
            throw SettingValueError("ResourcesPath: " + std::string(value) + " is not a folder");
        }
        Prefs::SetString(key, folder.lexically_normal().string());
        Prefs::Save();
    } else {
        Prefs::SetString(key, value);
    }
    return StoredSettingText(key).value_or("");
}

} // namespace tovi

/*
 * Converts settings between the store and the text the panel edits, and holds the number rules
 * that other settings code shares. ReadSettingsForm fills a form from Prefs with a default for
 * each missing key. StoreSettingsForm writes each value as soon as it passes its check, so a
 * number that does not parse leaves the earlier keys changed and the later ones as they were.
 */
#include "ui/SettingsForm.hpp"

#include "engine/prefs/Prefs.hpp"
#include "ui/LevelFolderName.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tovi {
namespace {

constexpr std::array kDspBuffers{128, 256, 512, 1024, 2048};

// Ties a key to the form member holding its text, so one loop can check and store all the plain
// numbers.
struct NumberField {
    const char* key;
    std::string SettingsForm::*field;
    float fallback;
};

std::string StoredNumber(const char* key, float fallback) {
    return FormatSettingNumber(Prefs::GetFloat(key, fallback));
}

} // namespace

std::optional<float> ParseSettingNumber(std::string_view text) {
    text = TrimWhiteSpace(text);
    // std::from_chars takes a minus sign but no plus, so a plus is removed by hand. The second
    // test keeps "+-5" from then being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing the end pointer refuses trailing text such as "0.5x". The finite test is needed
    // because std::from_chars accepts "inf" and "nan" without an error, while "1e999" already
    // fails as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string FormatSettingNumber(float value) {
    std::array<char, 32> buffer{};
    // Without a precision, std::to_chars writes the shortest text that reads back exactly, so
    // 0.055f gives "0.055" and not a long expansion. It adds no terminating null, hence the string
    // built from two pointers.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

int DspBufferFromText(std::string_view text) {
    // Text that is no integer and an integer outside the list end the same way: both give 256.
    const std::optional<int32_t> value = ParseDecimalInt(text);
    if (value && std::find(kDspBuffers.begin(), kDspBuffers.end(), *value) != kDspBuffers.end()) {
        return *value;
    }
    return 256;
}

SettingsForm ReadSettingsForm() {
    SettingsForm form;
    form.musicOffset = StoredNumber("MusicOffset", 0);
    form.hitsoundVolume = StoredNumber("HitSoundsVolume", 0.6f);
    form.playerName = Prefs::GetString("PlayerName", "Guest");
    form.dspBuffer = std::to_string(Prefs::GetInt("DspBuffer", 512));
    form.noteSize = StoredNumber("NoteSize", 0.055f);
    form.backgroundBrightness = StoredNumber("BackgroundBrightness", 0.5f);
    form.showNoteHeight = StoredNumber("ShowNoteHeight", 50);
    form.autoPlay = Prefs::GetInt("AutoPlay", 0) == 1;
    form.hyperMode = Prefs::GetInt("HyperMode", 0) == 1;
    form.keyboardPlay = Prefs::GetInt("KeyboardPlay", 0) == 1;
    form.showHitOffset = Prefs::GetInt("ShowHitOffset", 0) == 1;
    return form;
}

SettingsSave StoreSettingsForm(const SettingsForm& form) {
    const NumberField plain[] = {
        {"NoteSize", &SettingsForm::noteSize, 0.055f},
        {"HitSoundsVolume", &SettingsForm::hitsoundVolume, 0.6f},
        {"MusicOffset", &SettingsForm::musicOffset, 0},
        {"BackgroundBrightness", &SettingsForm::backgroundBrightness, 0.5f},
    };
    // The order of the table decides what a bad field leaves behind: with an unreadable music
    // offset, the note size and hit sound volume are already stored, the brightness is not.
    for (const NumberField& number : plain) {
        const std::optional<float> value = ParseSettingNumber(form.*number.field);
        if (!value) {
            return {number.key};
        }
        Prefs::SetFloat(number.key, *value);
    }
    Prefs::SetInt("DspBuffer", DspBufferFromText(form.dspBuffer));
    Prefs::SetString("PlayerName", form.playerName);
    const std::optional<float> height = ParseSettingNumber(form.showNoteHeight);
    // Stopping here leaves all four toggles unstored, though the buffer size and player name have
    // been written.
    if (!height) {
        return {"ShowNoteHeight"};
    }
    Prefs::SetFloat("ShowNoteHeight", std::max(*height, 20.0f));
    // Both lines look only at the form, so with both toggles on each is stored as 0.
    Prefs::SetInt("AutoPlay", form.autoPlay && !form.hyperMode ? 1 : 0);
    Prefs::SetInt("HyperMode", form.hyperMode && !form.autoPlay ? 1 : 0);
    Prefs::SetInt("KeyboardPlay", form.keyboardPlay ? 1 : 0);
    Prefs::SetInt("ShowHitOffset", form.showHitOffset ? 1 : 0);
    return {};
}

} // namespace tovi

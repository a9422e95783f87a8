// The settings the player changes in the settings panel: what its fields and toggles show
// (filled from the store) and how a confirmed form is stored, field by field in a fixed order,
// with each key's check. Numbers are written and read in one fixed format, whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct SettingsForm {
    std::string musicOffset;
    std::string hitsoundVolume;
    std::string playerName;
    std::string dspBuffer;
    std::string noteSize;
    std::string backgroundBrightness;
    std::string showNoteHeight;
    bool autoPlay{false};
    bool hyperMode{false};
    bool keyboardPlay{false};
    // The last hit's offset near the combo during play.
    bool showHitOffset{false};

    bool operator==(const SettingsForm&) const = default;
};

// Each field shows its key's stored value or its default (512 for the DSP buffer, which play
// takes as 256 while nothing is stored); a toggle is on exactly when its key reads 1.
SettingsForm ReadSettingsForm();

struct SettingsSave {
    // The key of the first field that is not a number; the fields after it were not stored.
    std::optional<std::string> stoppedAt;
    bool complete() const { return !stoppedAt; }
};

// Stores the form: the four plain numbers, the DSP buffer (128, 256, 512, 1024 or 2048, else
// 256), the player name as typed, the note height (at least 20), then autoplay and hyper mode
// (each 1 only when the other is off) and keyboard play. A field among the numbers that does not read as one
// stops the save there. Raises PrefsError when the store cannot be written.
SettingsSave StoreSettingsForm(const SettingsForm& form);

// A decimal number with optional surrounding white space, in the fixed format ("0.055", "-4e-2");
// nothing for any other text, and for numbers that are not finite as single precision ("1e999",
// "nan", "-inf"): a setting that broke play would be worse than one left unchanged.
std::optional<float> ParseSettingNumber(std::string_view text);
// The shortest text that ParseSettingNumber reads back as the same value.
std::string FormatSettingNumber(float value);

// The DSP buffer field's rule: an integer of the allowed sizes, else 256.
int DspBufferFromText(std::string_view text);

} // namespace tovi

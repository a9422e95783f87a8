// The settings the player changes in the settings panel: what its fields and toggles show
// (filled from the store) and how a confirmed form is stored, field by field in a fixed order,
// each through its key's rule in the settings table. Numbers are written and read in one fixed
// format, whatever the locale.
#pragma once

#include "util/DecimalText.hpp"

#include <optional>
#include <string>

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

} // namespace tovi

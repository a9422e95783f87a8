// What one run chooses for itself over the stored settings: the play command's --autoplay,
// --hyper, --keyboard and --skin, a replay's own music offset, note size and hyper mode, a test's audio
// buffer. Laid over a settings snapshot for that run's plays only: a choice is never written to
// the store, shown by the settings panel as stored, or saved by the panel.
#pragma once

#include "util/SettingsSnapshot.hpp"

#include <optional>
#include <string>

namespace tovi {

struct RunChoices {
    std::optional<bool> autoPlay{};
    std::optional<bool> hyperMode{};
    std::optional<bool> keyboardPlay{};
    std::optional<float> musicOffset{};
    std::optional<float> noteSize{};
    // Samples; any size the audio device takes, not only the five the setting may hold.
    std::optional<int> dspBuffer{};
    // The play command's --skin: a skin by its pack name.
    std::optional<std::string> skin{};

    bool operator==(const RunChoices&) const = default;
};

// The stored snapshot with each choice made laid over it. Toggles that exclude each other still
// do: autoplay and hyper mode both chosen give neither.
SettingsSnapshot LayRunChoices(SettingsSnapshot stored, const RunChoices& choices);

} // namespace tovi

// The settings the plays of this run start from: the store, read through the settings table as
// each play sets up, with the run's own choices laid over (the play command's switches, a
// replay's settings). The choices last until the run ends and are never written to the store,
// so the settings panel shows and saves the stored values only.
#pragma once

#include "util/RunChoices.hpp"
#include "util/SettingsSnapshot.hpp"

namespace tovi {

struct RunSettings {
    // Set by the command that starts the run, emptied when it ends.
    static inline RunChoices choices;

    // What a play setting up now uses.
    static SettingsSnapshot ForPlay() { return LayRunChoices(ReadSettingsSnapshot(), choices); }
};

} // namespace tovi

// What the program brings along: the sounds made at build time (hit sounds, the pause cue, the
// result sounds, the menu's sounds) and where the built-in level lies. Loaded once when the program starts.
#pragma once

#include "engine/audio/AudioClip.hpp"

#include <array>
#include <filesystem>

namespace tovi {

class AppAssets {
public:
    // The folder of the built-in level and sounds: $TOVI_BUILTIN_DIR when set, else the installed
    // one beside the program, else the one the build wrote.
    static std::filesystem::path BuiltinFolder();

    // Loads the sounds; a missing or broken file leaves that sound silent (and says so).
    static void Load();

    static const std::array<AudioClipPtr, 3>& HitSounds();
    static const AudioClipPtr& PauseSound();
    // By difficulty class: EZ, HD, IN, and AT or SP.
    static const std::array<AudioClipPtr, 4>& ResultSounds();
    // The menu: starting a level, the settings button and the update-log button.
    static const AudioClipPtr& EnterSound();
    static const AudioClipPtr& OptionSound();
    static const AudioClipPtr& LogSound();
};

} // namespace tovi

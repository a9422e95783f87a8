// The settings a play run starts from, the same in a window and headless.
#pragma once

#include "app/PlayCommand.hpp"
#include "app/Scenes.hpp"

#include <string>

namespace tovi {

// Opens the settings store in the chosen data folder and applies the run's own autoplay, hyper
// and skin choices as overrides, so the stored settings stay as they are. Both autoplay and hyper
// asked for give neither, as the settings panel stores them. Raises ResourcePackError for a skin
// the library has not or cannot use.
void ApplyPlaySettings(const PlayOptions& options);

// What to tell the player about the run's choices before it starts, or "" (both autoplay and
// hyper mode asked for).
std::string PlaySettingsNotice(const PlayOptions& options);

// What the menu starts: the level folder or the built-in level asked for; neither opens the menu.
LaunchRequest LaunchRequestFor(const PlayOptions& options);

} // namespace tovi

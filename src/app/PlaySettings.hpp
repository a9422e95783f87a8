// The settings a play run starts from, the same in a window and headless.
#pragma once

#include "app/PlayCommand.hpp"
#include "app/Scenes.hpp"
#include "util/RunChoices.hpp"

#include <string>

namespace tovi {

// The run's own choices among the options: --autoplay is autoplay without hyper mode and --hyper
// the other way round; both asked for give neither, as the settings panel stores them.
RunChoices RunChoicesFor(const PlayOptions& options);

// Opens the settings store in the chosen data folder and makes the options' choices this run's,
// laid over the stored settings at every play; the store stays as it is. Raises
// ResourcePackError for a skin the library does not hold or cannot use.
void ApplyPlaySettings(const PlayOptions& options);
// The run is over: later runs start from the stored settings alone.
void EndPlaySettings();

// What to tell the player about the run's choices before it starts, or "" (both autoplay and
// hyper mode asked for).
std::string PlaySettingsNotice(const PlayOptions& options);

// What the menu starts: the level folder or the built-in level asked for; neither opens the menu.
LaunchRequest LaunchRequestFor(const PlayOptions& options);

} // namespace tovi

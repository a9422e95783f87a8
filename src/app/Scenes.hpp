// The three scenes of the program: "Menu" (index 0), "GamePlay" and "OverMenu".
#pragma once

#include "play/PracticeOptions.hpp"

#include <filesystem>
#include <optional>

namespace tovi {

// What the menu starts when it first opens: a level folder, the built-in level, or nothing (the
// menu itself). A later return to the menu starts nothing.
struct LaunchRequest {
    std::optional<std::filesystem::path> levelFolder;
    bool builtin{false};
    // The level asked for is practised.
    std::optional<PracticeOptions> practice;
};

// Also starts a new run of the menu: the next menu scene is a first launch.
void SetLaunchRequest(LaunchRequest request);
// Times the menu scene has opened again since the first launch of the run.
int MenuReturns();

// Registers the scenes in their order ("Menu" first).
void RegisterScenes();

void BuildMenu();
void BuildGamePlay();
void BuildOverMenu();

} // namespace tovi

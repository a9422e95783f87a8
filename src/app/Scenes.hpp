// The three scenes of the program: "Menu" (index 0), "GamePlay" and "OverMenu".
#pragma once

#include <filesystem>
#include <optional>

namespace tovi {

// What the menu starts when it opens: a level folder, or the built-in level. The launcher takes
// it once; a later return to the menu starts nothing.
struct LaunchRequest {
    std::optional<std::filesystem::path> levelFolder;
    bool builtin{false};
    // In a window the menu offers to play again or quit when the level comes back to it.
    bool window{false};
};

void SetLaunchRequest(LaunchRequest request);
// The menu has opened after a launch was taken: the level went back to the menu.
bool ReturnedToMenu();

// Registers the scenes in their order ("Menu" first).
void RegisterScenes();

void BuildMenu();
void BuildGamePlay();
void BuildOverMenu();

} // namespace tovi

// The three scenes of the program: "Menu" (index 0), "GamePlay" and "OverMenu". The play scene is
// made with a play's request (PlayRequest.hpp), the result scene with the finished play.
#pragma once

#include "app/Replay.hpp"
#include "gameplay/PlayInput.hpp"
#include "play/PlayRequest.hpp"
#include "play/PracticeOptions.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tovi {

class LevelInfo;
class Scene;

// What the menu starts when it first opens: a level folder, the built-in level, or nothing (the
// menu itself). A later return to the menu starts nothing.
struct LaunchRequest {
    std::optional<std::filesystem::path> levelFolder;
    bool builtin{false};
    // The level asked for is practised.
    std::optional<PracticeOptions> practice;
    // Touches and keys that play in place of the player's, in game time (a touch script's).
    std::shared_ptr<const std::vector<PlayInputEvent>> script;
    // A replay played back: what it was played under, and its fingers.
    std::optional<ReplayHeader> replay;
    // The frame rate of the run, for the replay the play writes.
    int frameRate{PlayRequest::kDefaultFrameRate};
    // The level asked for is previewed live from this game time, paused there when asked.
    bool preview{false};
    double startAt{0};
    bool startPaused{false};
};

// Also starts a new run of the menu: the next menu scene is a first launch.
void SetLaunchRequest(LaunchRequest request);
// Times the menu scene has opened again since the first launch of the run.
int MenuReturns();
// The level the launch asked for, once its reading began (it tells why it could not be read).
std::shared_ptr<const LevelInfo> LaunchedLevel();

// Registers the scenes in their order ("Menu" first).
void RegisterScenes();

void BuildMenu();
void BuildGamePlay(const Scene& scene);
void BuildOverMenu(const Scene& scene);

} // namespace tovi

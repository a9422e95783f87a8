// `toviplayer play`: plays a level from the menu through the play scene to the result screen.
// Headless, the whole flow runs on a virtual clock and prints the result.
#pragma once

#include "app/ExitCode.hpp"
#include "play/PracticeOptions.hpp"

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi {

struct PlayOptions {
    std::optional<std::string> levelFolder;
    bool builtin{false};
    bool headless{false};
    bool autoplay{false};
    bool hyper{false};
    // Keys as fingers for this run.
    bool keyboard{false};
    int fps{120};
    // --fps was given (a replay otherwise runs at its own rate).
    bool fpsGiven{false};
    // A replay to play back instead of touching.
    std::optional<std::string> replay;
    std::optional<std::string> dataDir;
    std::optional<std::string> wavOut;
    std::optional<std::string> touches;
    bool json{false};
    // Pictures of the screen: at a game time, and once the result screen has settled.
    std::vector<std::pair<double, std::string>> screenshots;
    std::optional<std::string> resultScreenshot;
    int screenshotWidth{1920};
    int screenshotHeight{1080};
    // In a window: start fullscreen, draw with the software renderer, and print the mean frame
    // rate at the end.
    bool fullscreen{false};
    bool software{false};
    bool frameRate{false};
    // The debug overlay, whatever the build (in a window a debug build shows it anyway).
    bool debugOverlay{false};
    // The skin of this run, by its pack name (the stored choice stays as it is).
    std::optional<std::string> skin;
    // --from, --to, --loop, --speed: a practice of a section instead of the whole level.
    std::optional<PracticeOptions> practice;
    // The audio buffer of this run, in samples, over the stored one; no switch sets it: tests
    // choose one that makes frames whole buffers.
    std::optional<int> dspBuffer;
    // `toviplayer preview`: the level previewed live from `startAt`, paused there when asked.
    bool preview{false};
    double startAt{0};
    bool startPaused{false};
};

// Success when the result screen was reached and every screenshot asked for was taken;
// Unplayable, with the player-facing message and its cause on `err`, when the level could not be
// played. Raises UsageError for options that do not go together and Error for a touch script that
// cannot be read.
ExitCode RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

// In a window: plays until the window is closed. Without a display it says so, points to
// --headless and returns NoDisplay.
ExitCode RunWindowPlay(const PlayOptions& options, std::ostream& err);

class PlaySession;

// The short messages the play showed, then why the level was not loaded: its detail, or the
// cause itself when the player was not told.
void PrintPlayFailure(const PlaySession& session, std::ostream& err);

// Exactly one of a level folder and --builtin, and the folder exists: raises UsageError or
// FileError.
void CheckLevelChoice(const PlayOptions& options);

} // namespace tovi

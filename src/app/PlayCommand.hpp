// `toviplayer play`: plays a level from the menu through the play scene to the result screen.
// Headless, the whole flow runs on a virtual clock and prints the result.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tovi {

struct PlayOptions {
    std::optional<std::string> levelFolder;
    bool builtin{false};
    bool headless{false};
    bool autoplay{false};
    bool hyper{false};
    int fps{120};
    std::optional<std::string> dataDir;
    std::optional<std::string> wavOut;
    std::optional<std::string> touches;
    bool json{false};
};

// The process exit code: 0 when the result screen was reached, non-zero (with the player-facing
// message on `err`) when the level could not be played.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace tovi

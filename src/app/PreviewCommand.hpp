// `toviplayer preview LEVEL_DIR [--at SECONDS] [--paused]`: the level played by autoplay in a
// window from that game time while its chart is edited, each save read again and played on from
// the same time (PreviewControl.hpp). Headless, a script of keys, waits for a save, states and
// screenshots drives it (PreviewScript.hpp).
#pragma once

#include "app/ExitCode.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tovi {

class PreviewCommand {
public:
    explicit PreviewCommand(CLI::App& app);
    PreviewCommand(const PreviewCommand&) = delete;
    PreviewCommand& operator=(const PreviewCommand&) = delete;

    bool Parsed() const;
    // Unplayable, with where the level's files are wrong, when it cannot be read to begin with;
    // raises UsageError for options that do not go together and FileError for a script that
    // cannot be read.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::string folder_;
    std::string at_{"0"};
    bool paused_{false};
    bool headless_{false};
    std::optional<std::string> script_;
    int fps_{120};
    std::optional<std::string> dataDir_;
    bool software_{false};
    bool fullscreen_{false};
};

} // namespace tovi

// `toviplayer levels [--json]`: the level library as the menu lists it, with what reading each
// level gives (format, stored best and rank).
#pragma once

#include "app/ExitCode.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tovi {

class LevelsCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit LevelsCommand(CLI::App& app);
    // The command line keeps pointers to the options' fields.
    LevelsCommand(const LevelsCommand&) = delete;
    LevelsCommand& operator=(const LevelsCommand&) = delete;

    bool Parsed() const;
    // Success with the list printed (an empty library included), Unplayable when the library
    // cannot be listed.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    bool json_{false};
    std::string sort_{"title"};
    bool reverse_{false};
    std::optional<std::string> dataDir_;
};

} // namespace tovi

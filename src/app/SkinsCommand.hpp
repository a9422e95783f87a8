// `toviplayer skins [--json]`: the library of skins, the program's own look first, each pack with
// its name, credits and why it cannot be used; `toviplayer skins export DIR` writes the program's
// own look out as a pack to start a skin from.
#pragma once

#include "app/ExitCode.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tovi {

class SkinsCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit SkinsCommand(CLI::App& app);
    // The command line keeps pointers to the options' fields.
    SkinsCommand(const SkinsCommand&) = delete;
    SkinsCommand& operator=(const SkinsCommand&) = delete;

    bool Parsed() const;
    // Success with the list printed or the pack written; Unplayable when the pack cannot be
    // written.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    CLI::App* export_{nullptr};
    bool json_{false};
    std::string exportFolder_;
    std::optional<std::string> dataDir_;
};

} // namespace tovi

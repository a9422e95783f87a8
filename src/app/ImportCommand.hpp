// `toviplayer import PATH...`: brings folders and chart archives into the level library, one
// line per path with the level folder it became.
#pragma once

#include "app/ExitCode.hpp"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tovi {

class ImportCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit ImportCommand(CLI::App& app);
    // The command line keeps pointers to the options' fields.
    ImportCommand(const ImportCommand&) = delete;
    ImportCommand& operator=(const ImportCommand&) = delete;

    bool Parsed() const;
    // Success when every path was imported, Unplayable when any failed; raises UsageError without
    // a path.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::vector<std::string> paths_;
    std::optional<std::string> dataDir_;
};

} // namespace tovi

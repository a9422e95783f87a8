// `toviplayer history LEVEL_DIR [--json]`: every play of a level kept in the play history,
// newest first, as text or as one JSON array.
#pragma once

#include "app/ExitCode.hpp"
#include "engine/prefs/PlayHistory.hpp"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tovi {

// The plays as the command's JSON array, newest first as given.
std::string FormatPlayHistoryJson(const std::vector<StoredPlay>& plays);

class HistoryCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit HistoryCommand(CLI::App& app);
    // The command line keeps pointers to the options' fields.
    HistoryCommand(const HistoryCommand&) = delete;
    HistoryCommand& operator=(const HistoryCommand&) = delete;

    bool Parsed() const;
    // Success with the plays printed (none included); Unplayable for a folder that is no level
    // whose chart can be read, or a history that cannot be read.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::string level_;
    bool json_{false};
    std::optional<std::string> dataDir_;
};

} // namespace tovi

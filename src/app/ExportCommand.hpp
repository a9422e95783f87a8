// `toviplayer export LEVEL_DIR -o FILE.pez`: writes a level to one archive that an import reads
// back as the same level, and prints the archive's path.
#pragma once

#include "app/ExitCode.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tovi {

class ExportCommand {
public:
    // Adds the subcommand to the program's command line.
    explicit ExportCommand(CLI::App& app);
    // The command line keeps pointers to the options' fields.
    ExportCommand(const ExportCommand&) = delete;
    ExportCommand& operator=(const ExportCommand&) = delete;

    bool Parsed() const;
    // Success once the archive is written; Unplayable for a level that cannot be played or an
    // archive that cannot be written.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::string level_;
    std::string output_;
    std::optional<std::string> dataDir_;
};

} // namespace tovi

// `toviplayer settings [KEY VALUE]`: every setting with its stored value and default, or one
// stored through the settings panel's checks.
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

class SettingsCommand {
public:
    explicit SettingsCommand(CLI::App& app);
    SettingsCommand(const SettingsCommand&) = delete;
    SettingsCommand& operator=(const SettingsCommand&) = delete;

    bool Parsed() const;
    // Success when listed or stored, Unplayable when the value is refused or the store cannot be
    // written; raises UsageError for an unknown key or a key without a value.
    ExitCode Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::vector<std::string> keyAndValue_;
    std::optional<std::string> dataDir_;
};

} // namespace tovi

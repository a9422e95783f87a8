// `toviplayer settings [KEY VALUE]`: every setting with its stored value and default, or one
// stored through the settings panel's checks.
#pragma once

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
    // 0 when listed or stored, 1 when the value is refused or the store cannot be written, 2 for
    // a usage mistake (an unknown key, a key without a value).
    int Run(std::ostream& out, std::ostream& err) const;

private:
    CLI::App* command_{nullptr};
    std::vector<std::string> keyAndValue_;
    std::optional<std::string> dataDir_;
};

} // namespace tovi

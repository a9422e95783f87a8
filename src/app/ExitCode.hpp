// The process exit codes, the same for every command (the README has the table), and the error
// that ends a command with the usage code.
#pragma once

#include "engine/Error.hpp"

namespace tovi {

enum class ExitCode : int {
    Success = 0,
    // A chart or level that cannot be read or played, or a play that did not do what was asked.
    Unplayable = 1,
    // A usage mistake: an unknown command or option, a missing, extra or malformed argument.
    Usage = 2,
    // A window was asked for and there is no display to open it on.
    NoDisplay = 3,
    // Long work stopped by Ctrl+C (the shell's code for a command ended by SIGINT).
    Interrupted = 130,
};

constexpr int ToInt(ExitCode code) {
    return static_cast<int>(code);
}

// Arguments that parse but do not go together ("give a level folder or --builtin").
class UsageError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "UsageError"; }
};

} // namespace tovi

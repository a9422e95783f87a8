// The practice options of the command line, --from, --to, --loop and --speed, the same for
// `play` and `render`: any of them makes the play a practice of a section.
#pragma once

#include "play/PracticeOptions.hpp"

#include <optional>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace tovi {

class PracticeFlags {
public:
    // Adds the four options to the command. The command keeps pointers to the fields.
    explicit PracticeFlags(CLI::App& command);
    PracticeFlags(const PracticeFlags&) = delete;
    PracticeFlags& operator=(const PracticeFlags&) = delete;

    // Nothing when none was given; raises UsageError for a start below 0, an end not later than
    // the start, a negative loop count or another speed.
    std::optional<PracticeOptions> Options() const;

private:
    PracticeOptions options_;
    std::optional<double> end_;
    CLI::Option* from_{nullptr};
    CLI::Option* to_{nullptr};
    CLI::Option* loop_{nullptr};
    CLI::Option* speed_{nullptr};
};

} // namespace tovi

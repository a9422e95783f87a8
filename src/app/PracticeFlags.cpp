/*
 * Binds the practice options to fields that the command line fills while it parses, and checks
 * them together when Options is called. Options therefore has to run after parsing.
 */
#include "app/PracticeFlags.hpp"

#include "app/ExitCode.hpp"

#include <CLI/CLI.hpp>
#include <cmath>

namespace tovi {

PracticeFlags::PracticeFlags(CLI::App& command) {
    from_ = command.add_option("--from", options_.from, "Practise a section from this game time (seconds)");
    to_ = command.add_option("--to", end_, "End the section at this game time (seconds)");
    loop_ =
        command.add_option("--loop", options_.loops, "Play the section N times (0: until left; default 1)");
    speed_ =
        command.add_option("--speed", options_.speed,
                           "Playback speed of the section, 0.5 to 2.0 in steps of 0.05 (the pitch is kept)");
}

std::optional<PracticeOptions> PracticeFlags::Options() const {
    // Counts how often each option was given instead of comparing values, so `--loop 1`, the
    // default, still makes a practice.
    if (from_->count() + to_->count() + loop_->count() + speed_->count() == 0) {
        return std::nullopt;
    }
    PracticeOptions options = options_;
    options.to = end_;
    // A NaN is not below 0, so only isfinite refuses it here.
    if (!std::isfinite(options.from) || options.from < 0) {
        throw UsageError("--from must be a time of at least 0 seconds");
    }
    if (end_ && (!std::isfinite(*end_) || *end_ <= options.from)) {
        throw UsageError("--to must be a time later than --from");
    }
    if (options.loops < 0) {
        throw UsageError("--loop must be 0 (until left) or more");
    }
    if (!IsPracticeSpeed(options.speed)) {
        throw UsageError("--speed must be 0.5 to 2.0 in steps of 0.05");
    }
    // Snapped after the check, so a speed that fails it is refused rather than rounded.
    options.speed = NearestPracticeSpeed(options.speed);
    return options;
}

} // namespace tovi

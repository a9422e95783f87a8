// A burst of file changes taken as one: an editor's save touches several files, or one file
// several times (a new file written, then renamed over the old), and what follows should happen
// once, after the last of them. The burst is over a short while after a change whose writer is
// done with its file, a longer one after a change still being written (whose writer may keep
// it open a moment before it closes it); any change in between starts the wait again.
#pragma once

#include <optional>

namespace tovi {

class ChangeBurst {
public:
    // Seconds to wait after the last change: one done, one still being written.
    static constexpr double kSettle = 0.03;
    static constexpr double kUnfinished = 0.25;

    // A change at `now` (seconds, any steady clock).
    void Add(bool finished, double now) { dueAt_ = now + (finished ? kSettle : kUnfinished); }
    bool pending() const { return dueAt_.has_value(); }
    // True once, at the first call at or past the burst's end.
    bool TakeDue(double now) {
        if (!dueAt_ || now < *dueAt_) {
            return false;
        }
        dueAt_.reset();
        return true;
    }

private:
    std::optional<double> dueAt_;
};

} // namespace tovi

// A burst of file changes taken as one: an editor's save touches several files, or one file
// several times (a new file written, then renamed over the old), and what follows should happen
// once, a moment after the last of them; any change in between starts the wait again.
#pragma once

namespace tovi {

class ChangeBurst {
public:
    // Seconds without a change that end a burst: longer than the gaps between the writes of one
    // save, far shorter than a person takes between two saves.
    static constexpr double kSettle = 0.05;

    // A change at `now` (seconds, any steady clock).
    void Add(double now) {
        dueAt_ = now + kSettle;
        pending_ = true;
    }
    bool pending() const { return pending_; }
    // True once, at the first call at or past the burst's end.
    bool TakeDue(double now) {
        if (!pending_ || now < dueAt_) {
            return false;
        }
        pending_ = false;
        return true;
    }

private:
    double dueAt_{0};
    bool pending_{false};
};

} // namespace tovi

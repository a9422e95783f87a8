// Ctrl+C during long work: while an InterruptGuard lives, the first SIGINT or SIGTERM only sets
// a flag the work checks between steps, so it can stop cleanly; a second one ends the process
// as usual.
#pragma once

#include <csignal>

namespace tovi {

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // A signal came since the guard was made.
    static bool Requested();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

} // namespace tovi

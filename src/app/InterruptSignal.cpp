#include "app/InterruptSignal.hpp"

#include <atomic>

namespace tovi {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void Note(int) {
    requested.store(true);
}

} // namespace

InterruptGuard::InterruptGuard() {
    requested.store(false);
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal: a second press ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool InterruptGuard::Requested() {
    return requested.load();
}

} // namespace tovi

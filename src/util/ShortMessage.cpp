/*
 * Logs short messages and passes them to one process-wide hook, kept with its mutex in a shared
 * state.
 */
#include "util/ShortMessage.hpp"

#include "engine/Log.hpp"

#include <mutex>
#include <utility>

namespace tovi::Utils {
namespace {

struct HookState {
    std::mutex lock;
    ShortMessageHook hook;
};

HookState& State() {
    static HookState state;
    return state;
}

} // namespace

void AndroidToastStringShow(std::string_view message, MessageKind kind) {
    Log::Info(message);
    // Copied under the lock but called outside it, so a hook may itself show a message or replace
    // the hook.
    ShortMessageHook hook;
    {
        std::lock_guard guard(State().lock);
        hook = State().hook;
    }
    if (hook) {
        hook(ShortMessage{message, kind});
    }
}

ShortMessageHook SetShortMessageHook(ShortMessageHook hook) {
    std::lock_guard guard(State().lock);
    return std::exchange(State().hook, std::move(hook));
}

} // namespace tovi::Utils

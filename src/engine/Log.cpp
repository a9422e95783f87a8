// The log's subscriber list, guarded by one lock because audio loading logs from its worker.
#include "engine/Log.hpp"

#include "engine/Error.hpp"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace tovi {
namespace {

// The lock covers subscribers and nextId. The two filters are atomic, so a dropped line costs no
// locking.
struct LogState {
    std::mutex lock;
    std::vector<std::pair<int, Log::Subscriber>> subscribers;
    int nextId{1};
    std::atomic<bool> enabled{true};
    std::atomic<LogLevel> lowest{LogLevel::Debug};
};

LogState& State() {
    static LogState state;
    return state;
}

} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Assert:
        return "assert";
    case LogLevel::Exception:
        return "exception";
    }
    return "unknown";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    // Levels compare in their declared order: with Warning as the lowest, Debug and Info are
    // dropped. Relaxed loads suffice because the filters guard no other data.
    if (!state.enabled.load(std::memory_order_relaxed) ||
        level < state.lowest.load(std::memory_order_relaxed)) {
        return;
    }
    // The mutex is not recursive, so a subscriber must not call Subscribe or Unsubscribe either.
    std::lock_guard guard(state.lock);
    for (const auto& [id, subscriber] : state.subscribers) {
        subscriber(level, message);
    }
}

void Log::Exception(const std::exception& error) {
    // The qualification is needed: inside Log, plain Error names the static method.
    if (const auto* own = dynamic_cast<const tovi::Error*>(&error)) {
        Write(LogLevel::Exception, own->Describe());
    } else {
        Write(LogLevel::Exception, error.what());
    }
}

int Log::Subscribe(Subscriber subscriber) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    // Ids count up and are not handed out again after Unsubscribe, so an old id cannot remove a
    // newer subscriber.
    const int id = state.nextId++;
    state.subscribers.emplace_back(id, std::move(subscriber));
    return id;
}

// Waits for a Write in progress on another thread, so once this returns the subscriber is no
// longer being called and what it captured may be destroyed. An unknown id changes nothing.
void Log::Unsubscribe(int id) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    std::erase_if(state.subscribers, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEnabled(bool enabled) {
    State().enabled.store(enabled, std::memory_order_relaxed);
}

void Log::SetLowestLevel(LogLevel level) {
    State().lowest.store(level, std::memory_order_relaxed);
}

LogLevel Log::LowestLevel() {
    return State().lowest.load(std::memory_order_relaxed);
}

bool Log::IsEnabled() {
    return State().enabled.load(std::memory_order_relaxed);
}

} // namespace tovi

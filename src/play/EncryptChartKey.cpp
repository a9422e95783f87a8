/*
 * Picks the key text for encrypted charts: a provider set at run time answers first, and without
 * one the value compiled in does.
 */
#include "play/EncryptChartKey.hpp"

#include <mutex>
#include <utility>

#ifndef TOVI_ENCRYPT_CHART_KEY
#error "TOVI_ENCRYPT_CHART_KEY must be defined by the build"
#endif

namespace tovi {
namespace {

struct KeyState {
    std::mutex lock;
    std::function<std::string()> provider;
};

KeyState& State() {
    static KeyState state;
    return state;
}

} // namespace

std::string BuildEncryptChartKey() {
    return TOVI_ENCRYPT_CHART_KEY;
}

std::string EncryptChartKey() {
    std::function<std::string()> provider;
    {
        // The lock covers just the copy; the provider runs after its release and so may call
        // SetEncryptChartKeyProvider without deadlocking on the non-recursive mutex.
        std::lock_guard guard(State().lock);
        provider = State().provider;
    }
    return provider ? provider() : BuildEncryptChartKey();
}

void SetEncryptChartKeyProvider(std::function<std::string()> provider) {
    std::lock_guard guard(State().lock);
    State().provider = std::move(provider);
}

} // namespace tovi

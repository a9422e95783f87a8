#include "framework/Singleton.hpp"

#include <algorithm>
#include <vector>

namespace tovi {
namespace {

std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

void detail::RegisterSingletonReset(void (*reset)()) {
    auto& resets = Resets();
    if (std::find(resets.begin(), resets.end(), reset) == resets.end()) {
        resets.push_back(reset);
    }
}

void ResetAllSingletons() {
    auto& resets = Resets();
    // Newest first: a later singleton may lean on an earlier one while it goes.
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) {
        (*it)();
    }
    resets.clear();
}

} // namespace tovi

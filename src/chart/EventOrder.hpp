// Stable ordering of chart events by their start, as the play scene's forward-only cursors need.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovi {

// Sorts by `key(item)` keeping list order among equal keys; NaN keys go last so the comparison
// stays a strict weak ordering. Lists that are already in order, the usual case, are left alone.
template <class T, class Key>
void StableSortBy(std::vector<T>& items, Key key) {
    auto before = [&key](const T& a, const T& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        if (std::isnan(kb)) {
            return !std::isnan(ka);
        }
        return ka < kb;
    };
    if (!std::is_sorted(items.begin(), items.end(), before)) {
        std::stable_sort(items.begin(), items.end(), before);
    }
}

template <class T>
void StableSortByStartTime(std::vector<T>& events) {
    StableSortBy(events, [](const T& event) { return event.startTime; });
}

} // namespace tovi

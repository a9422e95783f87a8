/*
 * Keys are put in time order as they are added, which lets Evaluate find the pair around a time by
 * bisection.
 */
#include "effects/Curve.hpp"

#include <algorithm>

namespace tovi {

Curve::Curve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& key : keys) {
        AddKey(key);
    }
}

void Curve::AddKey(Keyframe key) {
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                     [](float time, const Keyframe& k) { return time < k.time; });
    keys_.insert(at, key);
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) {
        return 0;
    }
    if (time <= keys_.front().time) {
        return keys_.front().value;
    }
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    // A time strictly between the first and last keys has one key after it and one at or before
    // it, so both neighbours exist.
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0) {
        return b.value;
    }
    // Between keys (0, 1) and (2, 5), time 0.5 gives 1 + 4 * 0.25 = 2.
    return a.value + (b.value - a.value) * ((time - a.time) / span);
}

} // namespace tovi

// A curve of keys (time, value): the value at a time is interpolated in a straight line between
// the two keys around it and held flat before the first key and after the last. The blur reads
// its blur size per step from one (x: step number, y: blur size).
#pragma once

#include <initializer_list>
#include <vector>

namespace tovi {

struct Keyframe {
    float time{0};
    float value{0};
};

class Curve {
public:
    Curve() = default;
    // Keys in any order; they are kept sorted by time (equal times in the order given).
    Curve(std::initializer_list<Keyframe> keys);

    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }

    // 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

} // namespace tovi

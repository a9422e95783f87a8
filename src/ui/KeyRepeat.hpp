// A pair of keys that step through a list: one step each time one is pressed, and while held,
// after a short wait, one step every few frames.
#pragma once

#include "engine/Input.hpp"

namespace tovi {

class KeyRepeat {
public:
    KeyRepeat(KeyCode back, KeyCode forward) : back_(back), forward_(forward) {}

    // The steps of this frame at unscaled time `now`: -1 for back, +1 for forward.
    int Steps(double now);

private:
    static constexpr double kDelay = 0.4;
    static constexpr double kInterval = 0.05;

    KeyCode back_;
    KeyCode forward_;
    double repeatAt_{0};
};

} // namespace tovi

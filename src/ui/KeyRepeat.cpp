/*
 * Sums one frame's steps for two keys that share one repeat time; a key held from 0 s steps again
 * from 0.4 s, then about every 0.05 s.
 */
#include "ui/KeyRepeat.hpp"

namespace tovi {

int KeyRepeat::Steps(double now) {
    int steps = 0;
    for (const KeyCode key : {back_, forward_}) {
        const int step = key == back_ ? -1 : 1;
        if (Input::GetKeyDown(key)) {
            steps += step;
            repeatAt_ = now + kDelay;
        } else if (Input::GetKey(key) && now >= repeatAt_) {
            steps += step;
            repeatAt_ = now + kInterval;
        }
    }
    return steps;
}

} // namespace tovi

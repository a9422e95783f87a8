/*
 * Turns presses and holds of two keys into one signed step count per frame. Both keys share
 * repeatAt_, so a press of either restarts the wait.
 */
#include "ui/KeyRepeat.hpp"

namespace tovi {

int KeyRepeat::Steps(double now) {
    int steps = 0;
    for (const KeyCode key : {back_, forward_}) {
        const int step = key == back_ ? -1 : 1;
        // Every press between two frames is a step.
        if (const int presses = Input::GetKeyDownCount(key); presses > 0) {
            // Presses of both keys add up: two back and one forward give -1.
            steps += step * presses;
            repeatAt_ = now + kDelay;
        } else if (Input::GetKey(key) && now >= repeatAt_) {
            steps += step;
            repeatAt_ = now + kInterval;
        }
    }
    return steps;
}

} // namespace tovi

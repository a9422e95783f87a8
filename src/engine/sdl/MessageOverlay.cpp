/*
 * Stores one message and its start time, and derives the opacity from the time passed in.
 */
#include "engine/sdl/MessageOverlay.hpp"

#include <algorithm>

namespace tovi {

void MessageOverlay::Show(std::string text, double now) {
    text_ = std::move(text);
    shownAt_ = now;
}

float MessageOverlay::OpacityAt(double now) const {
    if (text_.empty()) {
        return 0;
    }
    const double age = now - shownAt_;
    if (age < 0 || age >= kShowSeconds) {
        return 0;
    }
    // At age 1.9 this gives 0.1 / 0.25 = 0.4.
    return static_cast<float>(std::min(1.0, (kShowSeconds - age) / kFadeSeconds));
}

} // namespace tovi

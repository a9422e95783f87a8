/*
 * Derives the canvas scale from the current screen size on each call, so nothing is cached and a
 * resize shows at once.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace tovi::ui {

float Canvas::scaleFactor() const {
    const double logWidth = std::log2(static_cast<double>(Screen::width()) / referenceResolution.x);
    const double logHeight = std::log2(static_cast<double>(Screen::height()) / referenceResolution.y);
    const double match = std::clamp(static_cast<double>(matchWidthOrHeight), 0.0, 1.0);
    // A 3840 x 1080 screen against 1920 x 1080 at match 0.5 gives logs 1 and 0, so 2^0.5, about
    // 1.41.
    return static_cast<float>(std::exp2(logWidth + (logHeight - logWidth) * match));
}

Vector2 Canvas::size() const {
    const float scale = scaleFactor();
    return {static_cast<float>(Screen::width()) / scale, static_cast<float>(Screen::height()) / scale};
}

bool Canvas::isRootCanvas() const {
    for (const SceneObject* at = object().parent(); at != nullptr; at = at->parent()) {
        if (at->GetComponent<Canvas>() != nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace tovi::ui

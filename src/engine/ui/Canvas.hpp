// The root of a UI tree, drawn over the world. Its units are reference pixels: the canvas scales
// by the screen's width and height against the reference size (1920 x 1080), blended by the match
// weight (0 follows the width, 1 the height) on a logarithmic scale.
#pragma once

#include "engine/Component.hpp"
#include "engine/Vector.hpp"

namespace tovi::ui {

class Canvas final : public Behaviour {
public:
    Vector2 referenceResolution{1920, 1080};
    float matchWidthOrHeight{0};
    // Higher orders draw, and take pointer presses, above lower ones.
    int sortingOrder{0};
    // Drawn before the world instead of over it: a background behind the play area.
    bool behindWorld{false};

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in its own units.
    Vector2 size() const;
    // No canvas above it.
    bool isRootCanvas() const;
};

} // namespace tovi::ui

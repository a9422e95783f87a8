// Base of the controls that react to the pointer. The event system calls the pointer hooks: a
// press on the control, moves while it is held, the release, and a click when the release is
// over the control that was pressed.
#pragma once

#include "engine/Component.hpp"
#include "engine/Vector.hpp"

namespace tovi::ui {

class Selectable : public Behaviour {
public:
    bool interactable{true};

    // Interactable, enabled, and no canvas group above it switches interaction off.
    bool IsInteractable() const;

    virtual void OnPointerDown(Vector2 screenPixel) { (void)screenPixel; }
    virtual void OnPointerDrag(Vector2 screenPixel, Vector2 deltaPixels) {
        (void)screenPixel;
        (void)deltaPixels;
    }
    virtual void OnPointerUp(Vector2 screenPixel) { (void)screenPixel; }
    virtual void OnPointerClick() {}
};

} // namespace tovi::ui

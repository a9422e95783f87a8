// The rectangle of a UI object inside its parent's: anchors (fractions of the parent rectangle),
// a pivot (fraction of its own), the size beyond the anchor box and the anchored position, which
// is the object's local x and y: the pivot's offset from the anchor reference point. The object's
// local rotation and scale turn and scale it about its pivot. A UI object without one fills its
// parent.
#pragma once

#include "engine/Component.hpp"
#include "engine/Matrix.hpp"
#include "engine/Sprite.hpp"
#include "engine/Vector.hpp"

namespace tovi::ui {

class Canvas;

// Where a UI object lies: its rectangle in its own units (the pivot at the origin) and the
// matrix from those units to screen pixels (origin bottom left).
struct UILayout {
    Rect rect;
    AffineMatrix toScreen;

    bool Contains(Vector2 screenPixel) const;
    Vector2 ScreenToLocal(Vector2 screenPixel) const;
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Anchors on the parent's corners, no extra size, no offset.
    void StretchToParent();
    // Fixed size at the parent's centre.
    void SetCentered(Vector2 size, Vector2 position = {});

    // This object's layout, computed from the canvas down.
    UILayout layout() const;
    Rect rect() const { return layout().rect; }
    bool ContainsScreenPoint(Vector2 screenPixel) const { return layout().Contains(screenPixel); }
};

// The layout of a UI object given its parent's (the screen's, for a root canvas).
UILayout LayoutOf(const SceneObject& object, const UILayout& parent);
// The layout of any object under a canvas (or of the canvas itself).
UILayout LayoutOf(const SceneObject& object);
// The whole screen in pixels.
UILayout ScreenLayout();

} // namespace tovi::ui

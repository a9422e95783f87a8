#include "engine/ui/ScrollRect.hpp"

#include "engine/SceneObject.hpp"

namespace tovi::ui {

void ScrollRect::OnPointerDrag(Vector2, Vector2 deltaPixels) {
    RectTransform* moved = content.get();
    if (moved == nullptr) {
        return;
    }
    // The drag in the content's parent units, so content follows the finger at any canvas scale.
    const SceneObject* parent = moved->object().parent();
    const UILayout frame = parent != nullptr ? LayoutOf(*parent) : ScreenLayout();
    const Vector3 delta = frame.toScreen.Inverse().MultiplyVector({deltaPixels.x, deltaPixels.y, 0});
    Vector2 position = moved->anchoredPosition();
    if (horizontal) {
        position.x += delta.x;
    }
    if (vertical) {
        position.y += delta.y;
    }
    moved->SetAnchoredPosition(position);
}

} // namespace tovi::ui

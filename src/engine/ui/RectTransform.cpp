/*
 * Computes where UI objects lie by walking from an object up to its root canvas, or to the topmost
 * parent, and composing the layouts on the way back down. Each layout pairs a rectangle in the
 * object's own units with a matrix to screen pixels. Nothing is cached, so each query repeats the
 * walk and sees the current anchors, positions and screen size.
 */
#include "engine/ui/RectTransform.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/ui/Canvas.hpp"

namespace tovi::ui {

bool UILayout::Contains(Vector2 screenPixel) const {
    const Vector2 p = ScreenToLocal(screenPixel);
    // The edges count as inside.
    return p.x >= rect.x && p.x <= rect.x + rect.width && p.y >= rect.y && p.y <= rect.y + rect.height;
}

Vector2 UILayout::ScreenToLocal(Vector2 screenPixel) const {
    // Inverting the whole matrix undoes rotation and scale too, so a turned object is tested in
    // its own upright units.
    const Vector3 p = toScreen.Inverse().MultiplyPoint({screenPixel.x, screenPixel.y, 0});
    return {p.x, p.y};
}

UILayout ScreenLayout() {
    const auto width = static_cast<float>(Screen::width());
    const auto height = static_cast<float>(Screen::height());
    return {{-width / 2, -height / 2, width, height},
            AffineMatrix::TRS({width / 2, height / 2, 0}, 0, {1, 1, 1})};
}

UILayout LayoutOf(const SceneObject& object, const UILayout& parent) {
    // A root canvas ignores the parent layout and is centred on the screen. With a scale of 2, a
    // point 100 units right of its centre lands 200 pixels right of the screen's.
    if (const auto* canvas = object.GetComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas()) {
        const float scale = canvas->scaleFactor();
        const Vector2 size = canvas->size();
        const auto width = static_cast<float>(Screen::width());
        const auto height = static_cast<float>(Screen::height());
        return {{-size.x / 2, -size.y / 2, size.x, size.y},
                AffineMatrix::TRS({width / 2, height / 2, 0}, 0, {scale, scale, 1})};
    }
    const auto* rt = object.GetComponent<RectTransform>();
    const Vector2 anchorMin = rt != nullptr ? rt->anchorMin : Vector2{0, 0};
    const Vector2 anchorMax = rt != nullptr ? rt->anchorMax : Vector2{1, 1};
    const Vector2 pivot = rt != nullptr ? rt->pivot : Vector2{0.5f, 0.5f};
    const Vector2 sizeDelta = rt != nullptr ? rt->sizeDelta : Vector2{0, 0};
    const Rect& p = parent.rect;
    // With a parent from x = -400, 800 wide, anchors 0.25 and 0.75 give a box from -200 to 200; a
    // sizeDelta of 20 makes the object 420 wide. Equal anchors give an empty box, so sizeDelta is
    // then the whole size.
    const Vector2 boxMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const Vector2 boxMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    const Vector2 size{boxMax.x - boxMin.x + sizeDelta.x, boxMax.y - boxMin.y + sizeDelta.y};
    const Vector3 local = object.localPosition();
    const Vector3 pivotPoint{boxMin.x + (boxMax.x - boxMin.x) * pivot.x + local.x,
                             boxMin.y + (boxMax.y - boxMin.y) * pivot.y + local.y, local.z};
    // The rectangle is placed around the pivot, so rotation and scale act about it. The parent's
    // matrix stands on the left because the object's own transform applies first.
    return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y},
            parent.toScreen * AffineMatrix::TRS(pivotPoint, object.localRotation(), object.localScale())};
}

UILayout LayoutOf(const SceneObject& object) {
    const SceneObject* parent = object.parent();
    const bool rootCanvas =
        object.GetComponent<Canvas>() != nullptr && object.GetComponent<Canvas>()->isRootCanvas();
    return LayoutOf(object, parent != nullptr && !rootCanvas ? LayoutOf(*parent) : ScreenLayout());
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = object().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    // Depth is kept; only x and y belong to the anchored position.
    const Vector3 p = object().localPosition();
    object().SetLocalPosition({position.x, position.y, p.z});
}

void RectTransform::StretchToParent() {
    // The pivot can stay as it is: with the full box and no offset, the rectangle matches the
    // parent's for any pivot.
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    SetAnchoredPosition({0, 0});
}

void RectTransform::SetCentered(Vector2 size, Vector2 position) {
    anchorMin = {0.5f, 0.5f};
    anchorMax = {0.5f, 0.5f};
    sizeDelta = size;
    SetAnchoredPosition(position);
}

UILayout RectTransform::layout() const {
    return LayoutOf(object());
}

} // namespace tovi::ui

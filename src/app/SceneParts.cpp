/*
 * Builds placed interface elements for the scene builders. Each Add function creates a child
 * object, gives it its rectangle through Place, then adds and fills the component it returns, so a
 * caller can adjust the result further. Text and images are made not to take presses; a button's
 * own box is left to do that.
 */
#include "app/SceneParts.hpp"

#include "app/Style.hpp"

namespace tovi::scenes {

ui::RectTransform& Place(SceneObject& object, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position) {
    auto& rect = object.AddComponent<ui::RectTransform>();
    // Both anchors take the same point, so the rectangle does not stretch with its parent and
    // `size` is its full width and height.
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.sizeDelta = size;
    rect.SetAnchoredPosition(position);
    return rect;
}

ui::Text& AddText(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                  Vector2 position, int fontSize, TextAnchor alignment, std::string text) {
    SceneObject& object = SceneObject::Create(name, &parent);
    Place(object, anchor, pivot, size, position);
    auto& label = object.AddComponent<ui::Text>();
    label.fontSize = fontSize;
    label.alignment = alignment;
    label.text = std::move(text);
    label.raycastTarget = false;
    return label;
}

ui::Image& AddImage(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                    Vector2 position, pictures::SpritePtr sprite, Color colour) {
    SceneObject& object = SceneObject::Create(name, &parent);
    Place(object, anchor, pivot, size, position);
    auto& image = object.AddComponent<ui::Image>();
    image.sprite = std::move(sprite);
    image.color = colour;
    image.raycastTarget = false;
    return image;
}

ui::Button& AddButton(SceneObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 position,
                      const char* label, Callback<void()> onClick) {
    SceneObject& object = SceneObject::Create(name, &parent);
    Place(object, anchor, {0.5f, 0.5f}, size, position);
    auto& image = object.AddComponent<ui::Image>();
    image.sprite = pictures::RoundedBox(style::kRadius);
    // Slicing keeps the corners at their radius whatever size the button has.
    image.type = ui::ImageType::Sliced;
    image.color = {0.12f, 0.12f, 0.22f, 0.9f};
    auto& button = object.AddComponent<ui::Button>();
    button.onClick.AddListener(std::move(onClick));
    // The label has the button's size and centre. AddText turns its raycastTarget off, so it does
    // not take the presses meant for the box beneath.
    AddText(object, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, size, {}, style::kTypeBody, TextAnchor::MiddleCenter,
            label);
    return button;
}

} // namespace tovi::scenes

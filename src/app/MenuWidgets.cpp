/*
 * Builds the boxes, buttons and texts from which the menu's screens are put together. Each helper
 * creates or completes scene objects under a parent that the caller supplies and returns the part
 * the caller is likely to adjust. Inset does the margin arithmetic and Rounded gives images their
 * corners, and the larger helpers build on these two. Pill names its text child "Label", and the
 * button form of Localise finds the text by that name.
 */
#include "app/MenuWidgets.hpp"

#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "ui/Language.hpp"

namespace tovi::scenes {

// Adds the RectTransform and the Image itself, so the panel should arrive without them.
SceneObject& PanelBox(SceneObject& panel, Vector2 size) {
    panel.AddComponent<ui::RectTransform>().StretchToParent();
    auto& backdrop = panel.AddComponent<ui::Image>();
    backdrop.sprite = pictures::MenuBackdrop();
    backdrop.color = kBackdropTint;
    SceneObject& box = SceneObject::Create("Box", &panel);
    Place(box, kCentre, kCentre, size, {0, 0});
    Rounded(box.AddComponent<ui::Image>(), style::kRadiusLarge).color = style::kPanelFill;
    return box;
}

// With stretched anchors, sizeDelta is added to the parent's size: margins of 18 and 18 in a box
// 110 wide give -36 and a width of 74. With both anchors on one edge, a negative margin sets the
// size instead.
ui::RectTransform& Inset(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, float left, float right,
                         float top, float bottom) {
    auto& rect = object.AddComponent<ui::RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = {0, 1};
    rect.sizeDelta = {-(left + right), -(top + bottom)};
    // Y grows upwards, so the top margin is negated.
    rect.SetAnchoredPosition({left, -top});
    return rect;
}

ui::Image& Rounded(ui::Image& image, int radius) {
    image.sprite = pictures::RoundedBox(radius);
    // Slicing stretches only the middle of the sprite and leaves the corners at their radius.
    image.type = ui::ImageType::Sliced;
    return image;
}

ui::InputField& TextBox(SceneObject& parent, const char* name, Vector2 size, Vector2 position, int fontSize,
                        int characterLimit) {
    SceneObject& field = SceneObject::Create(name, &parent);
    Place(field, kTopLeft, kTopLeft, size, position);
    Rounded(field.AddComponent<ui::Image>(), style::kRadiusSmall).color = {1, 1, 1, 0.12f};
    SceneObject& shown = SceneObject::Create("Text", &field);
    Inset(shown, {0, 0}, {1, 1}, 18, 18, 0, 0);
    auto& text = shown.AddComponent<ui::Text>();
    text.fontSize = fontSize;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = kWhite;
    auto& input = field.AddComponent<ui::InputField>();
    // Typed text appears in this child, whose side margins of 18 keep it off the rounded corners.
    input.textComponent = text;
    input.characterLimit = characterLimit;
    return input;
}

ui::Button& Pill(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                 Vector2 position, const char* label, int fontSize, Color colour, Callback<void()> onClick) {
    SceneObject& object = SceneObject::Create(name, &parent);
    Place(object, anchor, pivot, size, position);
    auto& image = object.AddComponent<ui::Image>();
    // Half the height makes the ends round: a height of 56 gives a radius of 28.
    Rounded(image, static_cast<int>(size.y / 2));
    image.color = colour;
    auto& button = object.AddComponent<ui::Button>();
    button.onClick.AddListener(std::move(onClick));
    AddText(object, "Label", kCentre, kCentre, size, {}, fontSize, TextAnchor::MiddleCenter, label);
    return button;
}

ui::Text& Line(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
               Vector2 position, int fontSize, TextAnchor alignment, Color colour, std::string text) {
    ui::Text& line =
        AddText(parent, name, anchor, pivot, size, position, fontSize, alignment, std::move(text));
    line.color = colour;
    line.ellipsis = true;
    return line;
}

void Localise(ui::Text& text, std::string_view key) {
    auto& language = text.object().AddComponent<Language>();
    // The key "ENTER" becomes "ENTER_ZH" and "ENTER_EN", so the language table needs both.
    language.keyZh = std::string(key) + "_ZH";
    language.keyEn = std::string(key) + "_EN";
}

// Does nothing for a button that has no "Label" child or whose child has no text.
void Localise(ui::Button& button, std::string_view key) {
    if (SceneObject* label = button.object().FindChild("Label")) {
        if (ui::Text* text = label->GetComponent<ui::Text>()) {
            Localise(*text, key);
        }
    }
}

// Neither part takes pointer hits, so clicks are left to the row itself.
void ListRow(SceneObject& row) {
    SceneObject& highlight = SceneObject::Create("Highlight", &row);
    Inset(highlight, {0, 0}, {1, 1}, 0, 0, 3, 3);
    auto& glow = Rounded(highlight.AddComponent<ui::Image>(), style::kRadiusSmall);
    glow.color = {kAccent.r, kAccent.g, kAccent.b, 0.35f};
    glow.raycastTarget = false;
    SceneObject& title = SceneObject::Create("Title", &row);
    Inset(title, {0, 0}, {1, 1}, 28, 28, 0, 0);
    auto& text = title.AddComponent<ui::Text>();
    text.fontSize = style::kTypeLabel;
    text.alignment = TextAnchor::MiddleLeft;
    text.color = kWhite;
    text.ellipsis = true;
    text.raycastTarget = false;
}

} // namespace tovi::scenes

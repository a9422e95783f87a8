// The look shared by the menu's screens: colours, rounded boxes and buttons, one-line texts.
#pragma once

#include "app/SceneParts.hpp"
#include "app/Style.hpp"
#include "engine/Callback.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"

#include <string>
#include <string_view>

namespace tovi::scenes {

constexpr Vector2 kTopLeft{0, 1};
constexpr Vector2 kTopRight{1, 1};
constexpr Vector2 kBottomLeft{0, 0};
constexpr Vector2 kBottomCentre{0.5f, 0};
constexpr Vector2 kCentre{0.5f, 0.5f};
// The menu's names for the style sheet's colours.
constexpr Color kWhite = style::kText;
constexpr Color kDim = style::kTextDim;
constexpr Color kAccent = style::kAccent;
constexpr Color kButton = style::kControl;
constexpr Color kPanel = style::kSurface;
constexpr Color kFavourite = style::kFavourite;

// The dimmed picture behind the menu's screens.
constexpr Color kBackdropTint{0.2f, 0.2f, 0.23f, 1};

// A panel over the whole screen: the dimmed backdrop and a rounded box of `size` in its middle,
// which it returns for the panel's contents.
SceneObject& PanelBox(SceneObject& panel, Vector2 size);

// A rectangle between the parent's anchors, inset by margins; its pivot is its top-left corner.
ui::RectTransform& Inset(SceneObject& object, Vector2 anchorMin, Vector2 anchorMax, float left, float right,
                         float top, float bottom);
// A box with rounded corners of `radius` pixels that stretches without blurring them.
ui::Image& Rounded(ui::Image& image, int radius);
// A rounded button with its label; `colour` fills it.
ui::Button& Pill(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                 Vector2 position, const char* label, int fontSize, Color colour, Callback<void()> onClick);
// One line of text, cut with an ellipsis when too long.
ui::Text& Line(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
               Vector2 position, int fontSize, TextAnchor alignment, Color colour = kWhite,
               std::string text = {});

// A rounded box at the parent's top left holding one line of typed text of `fontSize`, at most
// `characterLimit` characters.
ui::InputField& TextBox(SceneObject& parent, const char* name, Vector2 size, Vector2 position, int fontSize,
                        int characterLimit);

// A row of a list view of names: a "Highlight" behind one line of text, "Title", cut short with
// an ellipsis when it does not fit.
void ListRow(SceneObject& row);

// The text takes its words from the language table by the key pair key_ZH / key_EN.
void Localise(ui::Text& text, std::string_view key);
// The same for a button's label.
void Localise(ui::Button& button, std::string_view key);

} // namespace tovi::scenes

/*
 * Puts the panel together from code: a box under the root holds a title, the log's text area, a
 * line of key hints and a Back button, and an UpdateLogPanel component is tied to the text and the
 * button.
 */
#include "app/UpdateLogPanel.hpp"

#include "app/MenuWidgets.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "ui/UpdateLogPanel.hpp"
#include "util/LanguageDictionary.hpp"

namespace tovi {
namespace {

using namespace scenes;

// Height kept free at the top and the bottom of the box, so 640 of its 900 units are left for the
// log.
constexpr float kHeader = 130;
constexpr float kFooter = 130;

} // namespace

void BuildUpdateLogPanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create("UpdateLog", &root);
    SceneObject& box = PanelBox(panel, {1600, 900});
    auto& updateLog = panel.AddComponent<UpdateLogPanel>();

    // The log's box is the view: lines that leave it are not drawn.
    SceneObject& shown = SceneObject::Create("Log", &box);
    Inset(shown, {0, 0}, {1, 1}, 72, 72, kHeader, kFooter);
    auto& text = shown.AddComponent<ui::Text>();
    text.fontSize = 30;
    text.alignment = TextAnchor::UpperLeft;
    text.color = kWhite;
    text.richText = true;
    text.raycastTarget = false;
    updateLog.text = text;

    Localise(Line(box, "Title", kTopLeft, kTopLeft, {800, 80}, {56, -36}, style::kTypeTitle,
                  TextAnchor::MiddleLeft),
             "LOG");
    Line(box, "Keys", kBottomLeft, kBottomLeft, {1000, 36}, {56, 40}, style::kTypeCaption,
         TextAnchor::MiddleLeft, kDim, Tr("LOG_KEYS"));
    // The callback holds the component's address, so the component must live as long as the button
    // can be pressed.
    Localise(Pill(box, "Back", {1, 0}, {1, 0}, {240, 76}, {-56, 40}, "Back", style::kTypeBody, kAccent,
                  Callback<void()>::Bind(&updateLog, &UpdateLogPanel::BackToMenu)),
             "BACK");
}

} // namespace tovi

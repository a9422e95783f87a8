/*
 * Lays out the practice panel and wires it to its PracticeCtrl: boxes for the start and the end, a
 * speed between two buttons, a loop switch, a status line and the buttons that start or leave. The
 * controller is added before the rows, because they hand it their widgets and the buttons bind to
 * its methods. The layout keeps no state of its own; what the player enters is reached through the
 * controller's references.
 */
#include "app/PracticePanel.hpp"

#include "app/MenuWidgets.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "ui/PracticeCtrl.hpp"
#include "util/LanguageDictionary.hpp"

#include <string>

namespace tovi {
namespace {

using namespace scenes;

// Also where the controls begin: a row at x 56 has its control at 56 + 300 = 356.
constexpr float kLabelWidth = 300;
constexpr float kRowHeight = 100;

// A label that takes its text from the language table by its key.
ui::Text& Label(SceneObject& box, const char* name, const char* key, Vector2 at) {
    ui::Text& label = Line(box, name, kTopLeft, kTopLeft, {kLabelWidth, 64}, at, style::kTypeLabel,
                           TextAnchor::MiddleLeft, kWhite, key);
    Localise(label, key);
    return label;
}

// A labelled entry box with a hint to its right. The hint starts 244 past the box's left edge,
// which leaves 24 clear after the 220 of the box.
ui::InputField& Field(SceneObject& box, const char* name, const char* key, const char* hint, Vector2 at) {
    Label(box, (std::string(name) + "Label").c_str(), key, at);
    ui::InputField& input = TextBox(box, name, {220, 64}, {at.x + kLabelWidth, at.y}, 32, 12);
    Line(box, (std::string(name) + "Hint").c_str(), kTopLeft, kTopLeft, {300, 64},
         {at.x + kLabelWidth + 244, at.y}, style::kTypeSmall, TextAnchor::MiddleLeft, kDim, Tr(hint));
    return input;
}

} // namespace

void BuildPracticePanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create("Practice", &root);
    SceneObject& box = PanelBox(panel, {1100, 720});
    auto& practice = panel.AddComponent<PracticeCtrl>();
    Localise(Line(box, "Title", kTopLeft, kTopLeft, {800, 80}, {56, -36}, style::kTypeTitle,
                  TextAnchor::MiddleLeft, kWhite, "Practice"),
             "PRACTICE");

    const float left = 56;
    // Offsets are taken from the top edge, so y is negative and falls by a row at a time: -150,
    // -250, -350, -450.
    float y = -150;
    practice.from = Field(box, "From", "PRACTICE_START", "HINT_SECONDS", {left, y});
    y -= kRowHeight;
    practice.to = Field(box, "To", "PRACTICE_END", "PRACTICE_END_HINT", {left, y});
    y -= kRowHeight;
    Label(box, "SpeedLabel", "PRACTICE_SPEED", {left, y});
    Pill(box, "Slower", kTopLeft, kTopLeft, {72, 64}, {left + kLabelWidth, y}, "-", style::kTypeLead, kButton,
         Callback<void()>::Bind(&practice, &PracticeCtrl::Slower));
    practice.speed = Line(box, "Speed", kTopLeft, kTopLeft, {140, 64}, {left + kLabelWidth + 80, y},
                          style::kTypeBody, TextAnchor::MiddleCenter, kWhite, "x1.00");
    // The three pieces of the row stand 8 apart: 72 wide from 0, 140 wide from 80, 72 wide from
    // 228.
    Pill(box, "Faster", kTopLeft, kTopLeft, {72, 64}, {left + kLabelWidth + 228, y}, "+", style::kTypeLead,
         kButton, Callback<void()>::Bind(&practice, &PracticeCtrl::Faster));
    y -= kRowHeight;
    SceneObject& toggle = SceneObject::Create("Loop", &box);
    Place(toggle, kTopLeft, kTopLeft, {64, 64}, {left + kLabelWidth, y});
    Rounded(toggle.AddComponent<ui::Image>(), style::kRadiusSmall).color = {1, 1, 1, 0.12f};
    auto& loop = toggle.AddComponent<ui::Toggle>();
    ui::Image& mark =
        AddImage(toggle, "Checkmark", kCentre, kCentre, {38, 38}, {0, 0}, pictures::RoundedBox(8), kAccent);
    mark.type = ui::ImageType::Sliced;
    // The mark takes no pointer hits, which leaves them to the toggle's own image under it.
    mark.raycastTarget = false;
    loop.graphic = mark;
    practice.loop = loop;
    Label(box, "LoopLabel", "PRACTICE_LOOP", {left, y});
    Line(box, "LoopHint", kTopLeft, kTopLeft, {400, 64}, {left + kLabelWidth + 88, y}, style::kTypeSmall,
         TextAnchor::MiddleLeft, kDim, Tr("PRACTICE_LOOP_HINT"));

    practice.status = Line(box, "Status", kBottomLeft, kBottomLeft, {600, 44}, {56, 52}, style::kTypeSmall,
                           TextAnchor::MiddleLeft, kDim);
    Localise(Pill(box, "Play", {1, 0}, {1, 0}, {240, 76}, {-56, 40}, "Play", style::kTypeBody, kAccent,
                  Callback<void()>::Bind(&practice, &PracticeCtrl::StartPractice)),
             "PLAY");
    // Both buttons hang from the bottom right corner: Play reaches from -56 to -296, so Back at
    // -316 leaves 20 between them.
    Localise(Pill(box, "Back", {1, 0}, {1, 0}, {200, 76}, {-316, 40}, "Back", style::kTypeBody, kButton,
                  Callback<void()>::Bind(&practice, &PracticeCtrl::BackToMenu)),
             "BACK");
}

} // namespace tovi

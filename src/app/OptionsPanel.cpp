/*
 * Builds the settings panel as a tree of scene objects and hands the working parts to an
 * OptionsCtrl, which answers the buttons. BuildOptionsPanel adds that controller first, then lays
 * the rows from the top down with one running y, assigning fields and switches to the controller's
 * members as they are made. The row helpers return the widget they build, so a caller can store it
 * in the same statement. The timing preview has its own OffsetShowCtrl, which the options
 * controller is also given. No setting's value is filled in here; the layout only supplies widgets
 * and callbacks.
 */
#include "app/OptionsPanel.hpp"

#include "app/AppAssets.hpp"
#include "app/MenuWidgets.hpp"
#include "app/SkinsPanel.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Toggle.hpp"
#include "play/LevelController.hpp"
#include "ui/FolderPickers.hpp"
#include "ui/OptionsCtrl.hpp"
#include "util/LanguageDictionary.hpp"

#include <cmath>
#include <vector>

namespace tovi {
namespace {

using namespace scenes;

// These widths and the column starts in BuildOptionsPanel depend on each other. A field in the
// left column starts at 56 + 360 = 416 and ends at 616, and its hint runs from 636 to 806, just
// short of the right column at 820. Widening any of them means moving that column.
constexpr float kRowHeight = 92;
constexpr float kLabelWidth = 360;
constexpr float kFieldWidth = 200;

// A label that takes its text from the language table by its key pair.
ui::Text& Label(SceneObject& box, const std::string& name, const std::string& key, Vector2 size, Vector2 at) {
    ui::Text& label = Line(box, name.c_str(), kTopLeft, kTopLeft, size, at, style::kTypeSmall,
                           TextAnchor::MiddleLeft, kWhite, key);
    Localise(label, key);
    return label;
}

// A label and, right of it, a field of one line of text.
ui::InputField& Field(SceneObject& box, const char* name, const char* key, const char* hint, Vector2 at) {
    Label(box, std::string(name) + "Label", key, {kLabelWidth, 60}, at);
    ui::InputField& input = TextBox(box, name, {kFieldWidth, 60}, {at.x + kLabelWidth, at.y}, 30, 40);
    input.textComponent->ellipsis = true;
    // The hint object is made even for an empty key, but with empty text and no lookup in the
    // language table.
    Line(box, (std::string(name) + "Hint").c_str(), kTopLeft, kTopLeft, {170, 60},
         {at.x + kLabelWidth + kFieldWidth + 20, at.y}, style::kTypeCaption, TextAnchor::MiddleLeft, kDim,
         hint[0] != '\0' ? Tr(hint) : "");
    return input;
}

ui::Toggle& Switch(SceneObject& box, const char* name, const char* key, Vector2 at) {
    SceneObject& toggle = SceneObject::Create(name, &box);
    Place(toggle, kTopLeft, kTopLeft, {60, 60}, at);
    Rounded(toggle.AddComponent<ui::Image>(), style::kRadiusSmall).color = {1, 1, 1, 0.12f};
    auto& control = toggle.AddComponent<ui::Toggle>();
    ui::Image& mark =
        AddImage(toggle, "Checkmark", kCentre, kCentre, {36, 36}, {0, 0}, pictures::RoundedBox(8), kAccent);
    mark.type = ui::ImageType::Sliced;
    // The mark lies over the box, so it must not take presses meant for the toggle beneath it.
    mark.raycastTarget = false;
    control.graphic = mark;
    Label(box, std::string(name) + "Label", key, {400, 60}, {at.x + 84, at.y});
    return control;
}

// A short click of a beat, made once.
AudioClipPtr BeatClip() {
    static const AudioClipPtr clip = [] {
        constexpr int kRate = 48000;
        // A twentieth of a second: 2400 samples. The decay brings the tone from a peak of 0.5 down
        // to about 0.5 x e^-3 = 0.025 at the end, so the clip stops without an audible cut.
        std::vector<float> samples(kRate / 20);
        for (size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            samples[i] =
                static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 1500 * t) * std::exp(-t * 60));
        }
        return AudioClip::Create("offset-beat", std::move(samples), 1, kRate);
    }();
    return clip;
}

// Along the screen's right edge, beside the settings: the line, the falling note, its burst and
// the marks of taps.
void BuildOffsetPreview(SceneObject& panel, OptionsCtrl& options) {
    SceneObject& strip = SceneObject::Create("OffsetPreview", &panel);
    Place(strip, {1, 0}, {1, 0}, {140, 1080}, {-10, 0});
    auto& offset = strip.AddComponent<OffsetShowCtrl>();
    SceneObject& line = SceneObject::Create("JudgeLine", &strip);
    Place(line, {0.5f, 0}, {0.5f, 0.5f}, {130, 6}, {0, 220});
    line.AddComponent<ui::Image>().sprite = pictures::WhiteSquare();
    // A child of the line, so its position is its distance from the line, and zero puts it exactly
    // on it.
    SceneObject& note = SceneObject::Create("Note", &line);
    Place(note, kCentre, kCentre, {110, 14}, {0, 0});
    ui::Image& noteImage = note.AddComponent<ui::Image>();
    Rounded(noteImage, 7).color = {0.45f, 0.85f, 1, 1};
    offset.note = *note.GetComponent<ui::RectTransform>();
    offset.judgeline = *line.GetComponent<ui::RectTransform>();
    // The burst and the tap mark are not built with the panel: these factories make one under the
    // given parent each time they are called. They capture nothing, so they may outlive this
    // function.
    offset.effect = Factory<SceneObject>([](SceneObject* parent) -> SceneObject& {
        SceneObject& burst = SceneObject::Create("Burst", parent);
        Place(burst, kCentre, kCentre, {70, 70}, {0, 0});
        Rounded(burst.AddComponent<ui::Image>(), 35).color = {1, 0.93f, 0.6f, 0.8f};
        return burst;
    });
    offset.showline = Factory<SceneObject>([](SceneObject* parent) -> SceneObject& {
        SceneObject& mark = SceneObject::Create("TapMark", parent);
        Place(mark, kCentre, kCentre, {130, 4}, {0, 0});
        mark.AddComponent<ui::Image>().sprite = pictures::WhiteSquare();
        mark.GetComponent<ui::Image>()->color = {1, 0.6f, 0.3f, 0.9f};
        return mark;
    });
    offset.beatClip = BeatClip();
    offset.hitClip = AppAssets::HitSounds()[2];
    options.offsetCtrl = offset;
}

} // namespace

void BuildOptionsPanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create("Options", &root);
    SceneObject& box = PanelBox(panel, {1600, 992});
    // Added before any row, because the rows are assigned to its members and the buttons bind to
    // its address.
    auto& options = panel.AddComponent<OptionsCtrl>();
    Label(box, "Title", "SETTING", {800, 80}, {56, -36}).fontSize = 52;

    const float left = 56;
    const float right = 820;
    // The top of the current row, counted downwards from the box's top edge: -150, -242, -334,
    // -426, then -538 and -650 after the two wider steps, and -742 for the skin row. A row added
    // in between moves all those below it towards the status text, which is placed from the bottom
    // edge.
    float y = -150;
    options.musicOffset = Field(box, "MusicOffset", "OFFSET", "HINT_SECONDS", {left, y});
    options.noteSize = Field(box, "NoteSize", "NOTESIZE", "HINT_NOTESIZE", {right, y});
    y -= kRowHeight;
    options.hitsoundVolume = Field(box, "HitsoundVolume", "HITSOUND", "HINT_ZERO_ONE", {left, y});
    options.showNoteHeight = Field(box, "ShowNoteHeight", "NOTEHEIGHT", "HINT_HEIGHT", {right, y});
    y -= kRowHeight;
    options.backgroundBrightness = Field(box, "BackgroundBrightness", "DIM", "HINT_ZERO_ONE", {left, y});
    options.dspBuffer = Field(box, "DspBuffer", "DSP", "HINT_DSP", {right, y});
    y -= kRowHeight;
    options.playerName = Field(box, "PlayerName", "NAME", "", {left, y});
    options.keyboardPlay = Switch(box, "KeyboardPlay", "KEYBOARD", {right, y});
    y -= kRowHeight + 20;
    options.autoPlay = Switch(box, "AutoPlay", "AUTO", {left, y});
    options.hyperMode = Switch(box, "HyperMode", "HYPER", {right, y});
    options.showHitOffset = Switch(box, "ShowHitOffset", "HIT_OFFSET", {1180, y});
    y -= kRowHeight + 20;

    Label(box, "ResourcesLabel", "PATH", {kLabelWidth, 60}, {left, y});
    options.resourcesPath = Line(box, "ResourcesPath", kTopLeft, kTopLeft, {880, 60}, {left + kLabelWidth, y},
                                 26, TextAnchor::MiddleLeft, kDim);
    // Four units taller than the row's text, so it is raised by two to share its middle.
    Pill(box, "ChooseFolder", {1, 1}, {1, 1}, {260, 64}, {-56, y + 2}, Tr("CHOOSE").c_str(),
         style::kTypeLabel, kButton, Callback<void()>::Bind(&options, &OptionsCtrl::SetResourcesPath));
    y -= kRowHeight;
    BuildSkinRow(box, {left, y}, kLabelWidth);

    // A long status (the tap test's result) wraps upwards rather than hiding its end.
    options.status = Line(box, "Status", kBottomLeft, kBottomLeft, {740, 88}, {56, 60}, style::kTypeSmall,
                          TextAnchor::LowerLeft, kDim);
    options.status->ellipsis = false;
    Line(box, "Keys", kBottomLeft, kBottomLeft, {740, 36}, {56, 20}, style::kTypeCaption,
         TextAnchor::MiddleLeft, kDim, Tr("SETTINGS_KEYS"));
    Pill(box, "TapTest", {1, 0}, {1, 0}, {240, 76}, {-316, 40}, Tr("TAP_TEST").c_str(), style::kTypeLabel,
         kButton, Callback<void()>::Bind(&options, &OptionsCtrl::StartTapTest));
    // The bottom buttons are placed by their right edges: Back covers 56 to 296 from the box's
    // right side, TapTest 316 to 556 and this one 576 to 776, which leaves gaps of 20.
    ui::Button& use = Pill(box, "UseTapOffset", {1, 0}, {1, 0}, {200, 76}, {-576, 40}, Tr("TAP_USE").c_str(),
                           30, kAccent, Callback<void()>::Bind(&options, &OptionsCtrl::UseTapOffset));
    // Starts hidden but keeps its place in the row; the controller holds the reference needed to
    // show it.
    use.object().SetActive(false);
    options.useTapOffset = use;
    Localise(Pill(box, "Back", {1, 0}, {1, 0}, {240, 76}, {-56, 40}, "Back", style::kTypeBody, kAccent,
                  Callback<void()>::Bind(&options, &OptionsCtrl::BackToMenu)),
             "BACK");

    // Hung on the panel and not on the box, so its anchor follows the panel's right edge.
    BuildOffsetPreview(panel, options);

    // The picker is made when the controller asks for one, not while the panel is built.
    options.makeFolderPicker = [] { return MakeFolderPicker(); };
    // The volume is a static member, so it can be set from the menu with no level controller in
    // existence.
    options.onHitSoundsVolume = [](float volume) { LevelController::hitSoundsVolume = volume; };
}

} // namespace tovi

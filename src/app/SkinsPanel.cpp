/*
 * Shows the skins as a list, wears the one picked at once and draws a still of it. Item 0 is the
 * program's own look and item n is skins_[n - 1], so the list has one item more than there are
 * packs. Clicks, keys, the wheel and the opening of the panel all end in Choose, which fills the
 * texts, loads the look, stores the setting and passes the look to ShowPreview. The settings' row
 * is built apart from the panel and shares one text reference with it, through which Choose keeps
 * its name up to date.
 */
#include "app/SkinsPanel.hpp"

#include "app/ChosenSkin.hpp"
#include "app/MenuWidgets.hpp"
#include "app/SkinPreview.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "framework/UIManager.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>

namespace tovi {
namespace {

using namespace scenes;

constexpr int kRows = 9;
constexpr float kRowHeight = 72;
constexpr Vector2 kPreviewSize{1040, 400};
constexpr Color kProblem{1, 0.52f, 0.5f, 1};

// The settings' row shows the skin worn; the panel tells it when the choice changes.
Ref<ui::Text>& SkinRowText() {
    // Empty until BuildSkinRow fills it, and Choose then skips the row. There is one reference for
    // the whole program, so a row built later takes the place of the one before.
    static Ref<ui::Text> text;
    return text;
}

std::string WornName() {
    const std::string name = ReadSetting(&SettingsSnapshot::resourcePack);
    return name.empty() ? std::string(kDefaultSkin) : name;
}

// The program's own look is named in the menus' language; a pack by its own name.
std::string ShownName(std::string_view name) {
    return name == kDefaultSkin ? Tr("SKIN_DEFAULT") : ReplaceInvalidUtf8(std::string(name));
}

} // namespace

// The row filler reads skins_ when it is called, not now, so it follows each new listing made by
// ShowMe. Without a list nothing is connected, and the keys still work.
void SkinsPanel::Awake() {
    BasePanel::Awake();
    if (ListView* view = list.get()) {
        view->fillRow = [this](SceneObject& row, int item, bool selected) {
            if (SceneObject* name = row.FindChild("Title")) {
                if (auto* text = name->GetComponent<ui::Text>()) {
                    const SkinEntry* skin = item > 0 ? &skins_[static_cast<size_t>(item - 1)] : nullptr;
                    text->text = skin == nullptr ? ShownName(kDefaultSkin)
                                                 : ShownName(skin->info ? skin->info->name : skin->file);
                    // A pack with a problem is dimmed but can still be selected, since selecting
                    // it is how its reason gets shown.
                    text->color = skin != nullptr && skin->problem ? kDim : kWhite;
                }
            }
            if (SceneObject* highlight = row.FindChild("Highlight")) {
                if (auto* image = highlight->GetComponent<ui::Image>()) {
                    image->SetEnabled(selected);
                }
            }
        };
        view->onItemClicked.AddListener(Callback<void(int)>([this](int item) { Choose(item); }));
    }
}

void SkinsPanel::Start() {
    HideMe();
}

void SkinsPanel::Update() {
    // Scrolling up gives a positive y and so moves towards the top: from item 2, one step of the
    // wheel up leads to item 1. The cast drops fractions, so a scroll of 0.4 in a frame moves
    // nothing.
    const int move = keys_.Steps(Time::unscaledTime()) - static_cast<int>(Input::mouseScrollDelta().y);
    const int target = std::clamp(chosen_ + move, 0, static_cast<int>(skins_.size()));
    // Choose loads a skin, stores it and draws a preview, so it must not run on frames where the
    // item stays the same, including a push against either end of the list.
    if (target != chosen_) {
        Choose(target);
    }
    // Both keys just leave. There is nothing to confirm or undo, as the choice was stored when it
    // was made.
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Return)) {
        BackToSettings();
    }
}

void SkinsPanel::ShowMe() {
    BasePanel::ShowMe();
    // The folder is read again at each opening, so packs added or removed in the meantime are
    // noticed.
    skins_ = ListSkins(SkinsFolder());
    const std::string worn = WornName();
    // Stays 0 when the worn pack is gone or cannot be used; the Choose below then stores the own
    // look in its place. Where several usable packs share the worn name, the last of them is
    // selected.
    int item = 0;
    for (size_t i = 0; i < skins_.size(); ++i) {
        if (skins_[i].usable() && skins_[i].info->name == worn) {
            item = static_cast<int>(i) + 1;
        }
    }
    Choose(item);
}

// Any number may be passed, as it is clamped to the list. An item that cannot be worn is still
// selected and described, while the stored setting keeps the skin worn before.
void SkinsPanel::Choose(int item) {
    chosen_ = std::clamp(item, 0, static_cast<int>(skins_.size()));
    if (ListView* view = list.get()) {
        view->SetItems(static_cast<int>(skins_.size()) + 1, chosen_);
    }
    const SkinEntry* skin = chosen_ > 0 ? &skins_[static_cast<size_t>(chosen_ - 1)] : nullptr;
    std::string name = std::string(kDefaultSkin);
    std::string about = Tr("SKIN_OWN");
    std::string trouble;
    if (skin != nullptr) {
        name = skin->info ? skin->info->name : skin->file;
        // The file, where the name does not already say it.
        about = skin->info ? skin->file : std::string();
        if (skin->info) {
            if (!skin->info->author.empty()) {
                about += "  \xC2\xB7  " + skin->info->author;
            }
            if (!skin->info->description.empty()) {
                about += "\n" + skin->info->description;
            }
            for (const std::string& warning : skin->info->warnings) {
                trouble += warning + "\n";
            }
        }
        if (skin->problem) {
            // The reason takes the place of the warnings gathered above rather than joining them.
            trouble = TrFormat("SKIN_UNUSABLE", {*skin->problem});
        }
    }
    if (ui::Text* text = title.get()) {
        text->text = ShownName(name);
    }
    if (ui::Text* text = details.get()) {
        text->text = ReplaceInvalidUtf8(about);
    }
    SkinLookPtr look;
    // Here name is the pack's own name or kDefaultSkin; the file name used for a pack without info
    // does not get this far, because such a pack is not usable.
    if (skin == nullptr || skin->usable()) {
        try {
            // Loading comes before storing: a pack that throws here leaves both the setting and
            // the settings' row as they were, and the message goes to the problem text.
            look = LoadSkinLook(name);
            StoreSetting(kSkinSetting, name);
            if (ui::Text* row = SkinRowText().get()) {
                row->text = ShownName(name);
            }
        } catch (const Error& e) {
            trouble = TrFormat("SKIN_UNUSABLE", {e.what()});
            look = nullptr;
        }
    }
    if (ui::Text* text = problem.get()) {
        text->text = ReplaceInvalidUtf8(trouble);
    }
    ShowPreview(look);
}

// An empty look clears the picture and hides it, so the preview of the item before does not stay
// beside a pack that failed.
void SkinsPanel::ShowPreview(const SkinLookPtr& look) {
    ui::RawImage* image = preview.get();
    if (image == nullptr) {
        return;
    }
    if (!look) {
        image->texture = nullptr;
        image->SetEnabled(false);
        return;
    }
    // Drawn anew for each choice. At 100 pixels to a world unit, 1040 x 400 shows 10.4 x 4 units
    // of the play area.
    image->texture = std::make_shared<const Image>(
        DrawSkinPreview(*look, static_cast<int>(kPreviewSize.x), static_cast<int>(kPreviewSize.y)));
    image->SetEnabled(true);
}

// The reverse of the settings' button, which hides "Options" and shows this panel, so the two are
// not on screen together.
void SkinsPanel::BackToSettings() {
    HideMe();
    UIManager::Instance().ShowPanel("Options");
}

// Makes the objects and hands the component its references. The component tests each of them for
// null before use, so a part left out here is skipped there.
void BuildSkinsPanel(SceneObject& root) {
    SceneObject& panel = SceneObject::Create(SkinsPanel::kPanelName, &root);
    SceneObject& box = PanelBox(panel, {1600, 900});
    auto& skins = panel.AddComponent<SkinsPanel>();
    Localise(Line(box, "Title", kTopLeft, kTopLeft, {800, 80}, {56, -36}, 52, TextAnchor::MiddleLeft, kWhite,
                  "SKINS"),
             "SKINS");

    SceneObject& listBack = SceneObject::Create("ListBack", &box);
    Place(listBack, kTopLeft, kTopLeft, {420, kRows * kRowHeight + 16}, {56, -140});
    Rounded(listBack.AddComponent<ui::Image>(), 16).color = {0, 0, 0, 0.25f};
    listBack.GetComponent<ui::Image>()->raycastTarget = false;
    SceneObject& listObject = SceneObject::Create("SkinList", &box);
    // Nine rows of 72 make 648. The ground behind is 16 larger both ways and starts 8 further left
    // and up, which leaves a rim of 8 all round.
    Place(listObject, kTopLeft, kTopLeft, {404, kRows * kRowHeight}, {64, -148});
    auto& view = listObject.AddComponent<ListView>();
    view.rowHeight = kRowHeight;
    view.BuildRows(kRows, ListRow);
    skins.list = view;

    // The preview on a dark ground, so that light and clear pictures both show.
    SceneObject& previewBack = SceneObject::Create("PreviewBack", &box);
    Place(previewBack, kTopLeft, kTopLeft, {kPreviewSize.x + 16, kPreviewSize.y + 16}, {500, -140});
    Rounded(previewBack.AddComponent<ui::Image>(), 16).color = {0.02f, 0.02f, 0.05f, 1};
    previewBack.GetComponent<ui::Image>()->raycastTarget = false;
    SceneObject& previewObject = SceneObject::Create("Preview", &box);
    Place(previewObject, kTopLeft, kTopLeft, kPreviewSize, {508, -148});
    auto& image = previewObject.AddComponent<ui::RawImage>();
    image.raycastTarget = false;
    skins.preview = image;

    // The right column runs downwards without overlap: the preview ends at 148 + 400 = 548, the
    // name covers 576 to 636, the details 636 to 726 and the problem text 726 to 816, within the
    // box's 900. A change to one height has to move those below it.
    skins.title = Line(box, "SkinName", kTopLeft, kTopLeft, {1040, 60}, {508, -576}, style::kTypeBody,
                       TextAnchor::MiddleLeft);
    ui::Text& details = Line(box, "SkinDetails", kTopLeft, kTopLeft, {1040, 90}, {508, -636},
                             style::kTypeSmall, TextAnchor::UpperLeft, kDim);
    // The details may take several lines, as the description starts on a line of its own.
    details.ellipsis = false;
    skins.details = details;
    ui::Text& trouble = Line(box, "SkinProblem", kTopLeft, kTopLeft, {1040, 90}, {508, -726},
                             style::kTypeSmall, TextAnchor::UpperLeft, kProblem);
    trouble.ellipsis = false;
    skins.problem = trouble;

    Line(box, "Keys", kBottomLeft, kBottomLeft, {740, 36}, {56, 20}, style::kTypeCaption,
         TextAnchor::MiddleLeft, kDim, Tr("SKINS_KEYS"));
    Localise(Pill(box, "Back", {1, 0}, {1, 0}, {240, 76}, {-56, 40}, "Back", style::kTypeBody, kAccent,
                  Callback<void()>::Bind(&skins, &SkinsPanel::BackToSettings)),
             "BACK");
}

void BuildSkinRow(SceneObject& box, Vector2 at, float labelWidth) {
    Localise(Line(box, "SkinLabel", kTopLeft, kTopLeft, {labelWidth, 60}, at, style::kTypeSmall,
                  TextAnchor::MiddleLeft, kWhite, "SKIN"),
             "SKIN");
    ui::Text& worn = Line(box, "SkinName", kTopLeft, kTopLeft, {880, 60}, {at.x + labelWidth, at.y}, 26,
                          TextAnchor::MiddleLeft, kDim, ShownName(WornName()));
    // Kept so that Choose can rename the row while the settings are hidden; they need not be built
    // again on the way back.
    SkinRowText() = Ref<ui::Text>(worn);
    Pill(box, "ChooseSkin", {1, 1}, {1, 1}, {260, 64}, {-56, at.y + 2}, Tr("CHOOSE").c_str(),
         style::kTypeLabel, kButton, Callback<void()>([] {
             UIManager::Instance().HidePanel("Options");
             UIManager::Instance().ShowPanel(SkinsPanel::kPanelName);
         }));
}

} // namespace tovi

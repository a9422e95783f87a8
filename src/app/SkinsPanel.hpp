// The skins panel "Skins", opened from the settings: the program's own look and every pack in the
// skins library, the chosen one stored as the "ResourcePack" setting the moment it is picked, and
// beside the list a preview of the skin drawn by the play's own code, with its credits or why it
// cannot be used. Up and Down move through the list, Escape and Enter go back to the settings.
#pragma once

#include "app/SkinLook.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/BasePanel.hpp"
#include "ui/KeyRepeat.hpp"
#include "ui/ListView.hpp"
#include "ui/SkinLibrary.hpp"

#include <string>
#include <vector>

namespace tovi {

class SceneObject;

class SkinsPanel final : public BasePanel {
public:
    static constexpr const char* kPanelName = "Skins";

    Ref<ListView> list;
    Ref<ui::RawImage> preview;
    Ref<ui::Text> title;
    Ref<ui::Text> details;
    Ref<ui::Text> problem;

    void Awake() override;
    void Start() override;
    void Update() override;
    void ShowMe() override;

    // Shows the item (0: the program's own look) and, when it can be worn, stores it.
    void Choose(int item);
    void BackToSettings();

    int chosen() const { return chosen_; }
    const std::vector<SkinEntry>& skins() const { return skins_; }

private:
    void ShowPreview(const SkinLookPtr& look);

    std::vector<SkinEntry> skins_;
    int chosen_{0};
    KeyRepeat keys_{KeyCode::UpArrow, KeyCode::DownArrow};
};

// Builds the panel under root; it starts hidden.
void BuildSkinsPanel(SceneObject& root);

// The settings' row for the skin: its label, the skin worn now and the button that opens the
// skins panel, at `at` in the settings' box.
void BuildSkinRow(SceneObject& box, Vector2 at, float labelWidth);

} // namespace tovi

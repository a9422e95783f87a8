// The settings panel "Options": every setting the player changes, shown from the store and
// stored back when an edit is confirmed (Enter, leaving the field, or a toggle), and the
// resources folder chosen with the folder picker. Tab and Shift+Tab move between the fields,
// Escape goes back to the menu.
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Toggle.hpp"
#include "framework/BasePanel.hpp"
#include "gameplay/PlaybackClock.hpp"
#include "ui/FolderPicker.hpp"
#include "ui/OffsetShowCtrl.hpp"
#include "ui/SettingsForm.hpp"
#include "ui/TapTest.hpp"

#include <array>
#include <functional>
#include <memory>

namespace tovi {

class OptionsCtrl final : public BasePanel {
public:
    Ref<ui::InputField> musicOffset;
    Ref<ui::InputField> hitsoundVolume;
    Ref<ui::InputField> playerName;
    Ref<ui::InputField> dspBuffer;
    Ref<ui::InputField> noteSize;
    Ref<ui::InputField> backgroundBrightness;
    Ref<ui::InputField> showNoteHeight;
    Ref<ui::Toggle> autoPlay;
    Ref<ui::Toggle> hyperMode;
    Ref<ui::Toggle> keyboardPlay;
    Ref<ui::Toggle> showHitOffset;
    Ref<ui::Text> resourcesPath;
    // What the last save did, or why settings cannot be kept.
    Ref<ui::Text> status;
    // The live preview of the music offset.
    Ref<OffsetShowCtrl> offsetCtrl;
    // Stores the offset the last tap test suggested; shown once there is one.
    Ref<ui::Button> useTapOffset;

    // Makes the folder picker of the resources-folder button.
    std::function<std::unique_ptr<FolderPicker>()> makeFolderPicker;
    // The stored hit-sound volume, for the play to come.
    std::function<void(float)> onHitSoundsVolume;

    void Start() override;
    void Update() override;
    void ShowMe() override;
    void HideMe() override;

    void BackToMenu();
    void UpdateData();
    void ChangeData();
    void SetResourcesPath();
    // Sixteen beats to tap along with (Space or a press); then the offset they suggest.
    void StartTapTest();
    void UseTapOffset();
    const TapTest& tapTest() const { return tapTest_; }

private:
    std::array<ui::InputField*, 7> Fields() const;
    void MoveFocus(int step);
    void ShowStatus(std::string text, bool problem);
    void ApplyHitSoundsVolume();

    void RunTapTest();

    std::unique_ptr<FolderPicker> picker_;
    TapTest tapTest_;
    // Taps are timed on the clock that judges notes in play, so the offset found cancels the
    // lateness the play will see, smoothing of the DSP clock's buffer steps included.
    PlaybackClock tapClock_;
    AudioSource beat_;
    int nextBeat_{0};
    // The panel is filling its own controls: their change events are not edits.
    bool filling_{false};
};

} // namespace tovi

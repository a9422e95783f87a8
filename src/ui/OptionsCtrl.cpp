/*
 * Fills the settings controls from the stored settings, writes them back when an edit is
 * confirmed, and runs a tap-along test that can suggest a music offset. Data goes round in a
 * circle: UpdateData copies the store into the controls, a change listener calls ChangeData, and a
 * complete save calls UpdateData again so the controls show what was really kept. The filling_
 * flag keeps that refill from being taken for an edit. Update drives the rest each frame in a
 * fixed order: an answer from the folder picker, then a running tap test, then the keys, with the
 * earlier ones holding back the later.
 */
#include "ui/OptionsCtrl.hpp"

#include "engine/Error.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/prefs/Prefs.hpp"
#include "framework/UIManager.hpp"
#include "play/RunSettings.hpp"
#include "ui/FileManager.hpp"
#include "ui/FolderPickers.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace tovi {
namespace {

constexpr Color kStatusColour{0.72f, 0.74f, 0.82f, 1};
constexpr Color kProblemColour{1, 0.52f, 0.5f, 1};

using S = SettingsSnapshot;

// The label of the field that stores a key, for the message of a save that stopped there.
std::string FieldName(std::string_view key) {
    const std::pair<float S::*, const char*> labels[] = {
        {&S::noteSize, "NOTESIZE"},
        {&S::hitSoundsVolume, "HITSOUND"},
        {&S::musicOffset, "OFFSET"},
        {&S::backgroundBrightness, "DIM"},
    };
    // The key is matched against the setting table's own rows, so a label here follows its field
    // even if the stored key is renamed. A key that none of the rows has falls through to the last
    // label.
    for (const auto& [field, label] : labels) {
        if (SettingRowOf(field).key == key) {
            return Tr(label);
        }
    }
    return Tr("NOTEHEIGHT");
}

// False when the folder is gone by the time it is stored.
bool StoreResourcesPath(const std::filesystem::path& folder) {
    try {
        WriteSetting(&S::resourcesPath, folder.string());
        return true;
    } catch (const SettingValueError& e) {
        Log::Warning(e.what());
        return false;
    }
}

} // namespace

// The order here is the order Tab moves in. An entry is null when its control is not assigned, so
// callers check each one before use.
std::array<ui::InputField*, 7> OptionsCtrl::Fields() const {
    return {musicOffset.get(), hitsoundVolume.get(),       playerName.get(),    dspBuffer.get(),
            noteSize.get(),    backgroundBrightness.get(), showNoteHeight.get()};
}

void OptionsCtrl::Start() {
    for (ui::InputField* field : Fields()) {
        if (field != nullptr) {
            // An edit of one field stores the whole form, since ChangeData reads every control
            // again.
            field->onEndEdit.AddListener(Callback<void(const std::string&)>([this](const std::string&) {
                if (!filling_) {
                    ChangeData();
                }
            }));
        }
    }
    for (ui::Toggle* toggle : {autoPlay.get(), hyperMode.get(), keyboardPlay.get(), showHitOffset.get()}) {
        if (toggle != nullptr) {
            toggle->onValueChanged.AddListener(Callback<void(bool)>([this](bool) {
                if (!filling_) {
                    ChangeData();
                }
            }));
        }
    }
    // The panel starts hidden.
    HideMe();
}

void OptionsCtrl::ShowMe() {
    BasePanel::ShowMe();
    // Filling comes before the preview starts, because UpdateData also hands the preview the
    // stored offset in nowOffset.
    UpdateData();
    if (OffsetShowCtrl* offset = offsetCtrl.get()) {
        offset->Start();
    }
    ApplyHitSoundsVolume();
    // Settings the store could not keep take the place of the usual hint, so the player learns of
    // it on opening the panel.
    if (!Prefs::Store().NotStored().empty()) {
        ShowStatus(Tr("NOT_ON_DISK"), true);
    } else {
        ShowStatus(Tr("SAVED_ON_CONFIRM"), false);
    }
}

void OptionsCtrl::HideMe() {
    for (ui::InputField* field : Fields()) {
        if (field != nullptr) {
            field->DeactivateInputField();
        }
    }
    if (OffsetShowCtrl* offset = offsetCtrl.get()) {
        offset->StopLoop();
    }
    BasePanel::HideMe();
}

void OptionsCtrl::BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    HideMe();
}

void OptionsCtrl::UpdateData() {
    // Read before the flag is set: if the read throws, filling_ is still false and later edits are
    // not ignored.
    const SettingsForm form = ReadSettingsForm();
    filling_ = true;
    // The pairs point into form, which must outlive the loop below.
    const std::pair<ui::InputField*, const std::string*> fields[] = {
        {musicOffset.get(), &form.musicOffset},
        {hitsoundVolume.get(), &form.hitsoundVolume},
        {playerName.get(), &form.playerName},
        {dspBuffer.get(), &form.dspBuffer},
        {noteSize.get(), &form.noteSize},
        {backgroundBrightness.get(), &form.backgroundBrightness},
        {showNoteHeight.get(), &form.showNoteHeight},
    };
    for (const auto& [field, text] : fields) {
        if (field != nullptr) {
            field->SetTextWithoutNotify(*text);
        }
    }
    if (ui::Toggle* toggle = autoPlay.get()) {
        toggle->SetIsOnWithoutNotify(form.autoPlay);
    }
    if (ui::Toggle* toggle = hyperMode.get()) {
        toggle->SetIsOnWithoutNotify(form.hyperMode);
    }
    if (ui::Toggle* toggle = keyboardPlay.get()) {
        toggle->SetIsOnWithoutNotify(form.keyboardPlay);
    }
    if (ui::Toggle* toggle = showHitOffset.get()) {
        toggle->SetIsOnWithoutNotify(form.showHitOffset);
    }
    if (ui::Text* path = resourcesPath.get()) {
        path->text = FileManager::ResourcesPath();
    }
    if (OffsetShowCtrl* offset = offsetCtrl.get()) {
        offset->nowOffset = ReadSetting(&S::musicOffset);
    }
    filling_ = false;
}

void OptionsCtrl::ChangeData() {
    // A control that is not assigned counts as empty text, and a missing toggle as off.
    const auto text = [](const Ref<ui::InputField>& field) {
        return field.get() != nullptr ? field->text() : std::string();
    };
    SettingsForm form;
    form.musicOffset = text(musicOffset);
    form.hitsoundVolume = text(hitsoundVolume);
    form.playerName = text(playerName);
    form.dspBuffer = text(dspBuffer);
    form.noteSize = text(noteSize);
    form.backgroundBrightness = text(backgroundBrightness);
    form.showNoteHeight = text(showNoteHeight);
    form.autoPlay = autoPlay.get() != nullptr && autoPlay->isOn();
    form.hyperMode = hyperMode.get() != nullptr && hyperMode->isOn();
    form.keyboardPlay = keyboardPlay.get() != nullptr && keyboardPlay->isOn();
    form.showHitOffset = showHitOffset.get() != nullptr && showHitOffset->isOn();
    // Taken before the save, as the store holds only the new value afterwards.
    const float volumeBefore = ReadSetting(&S::hitSoundsVolume);
    try {
        const SettingsSave save = StoreSettingsForm(form);
        // A new hit-sound volume is heard at once.
        if (const float volume = ReadSetting(&S::hitSoundsVolume);
            volume != volumeBefore && volume > 0 && offsetCtrl.get() != nullptr) {
            AudioSource::PlayClipOnce(offsetCtrl->hitClip, volume);
        }
        // Done even when the save stopped part way, because the volume may have been stored before
        // the field that stopped it.
        ApplyHitSoundsVolume();
        // Returning here skips UpdateData, which would overwrite the text the player still has to
        // correct.
        if (!save.complete()) {
            // The fields after it stay as typed until corrected.
            ShowStatus(TrFormat("NOT_A_NUMBER", {FieldName(*save.stoppedAt)}), true);
            return;
        }
    } catch (const Error& e) {
        Log::Error(std::string("Settings: ") + e.what());
        ShowStatus(TrFormat("SAVE_FAILED", {e.what()}), true);
        return;
    }
    // A new buffer size is asked of the audio output at once, not at the next play.
    AudioSettings::RequestBufferSize(RunSettings::ForPlay().dspBuffer);
    UpdateData();
    ShowStatus(Tr("SAVED"), false);
}

// Starts the test, or starts it over when one is running: clock, beats and counter are all set
// anew. The button for the last suggestion is hidden until this test has a result of its own.
void OptionsCtrl::StartTapTest() {
    tapClock_ = PlaybackClock{};
    tapClock_.StartAudio(0);
    // A second to get ready before the first beat.
    tapTest_.Begin(AudioSettings::DspTime() + AudioSettings::SafeScheduleLead() + 1.0);
    nextBeat_ = 0;
    // Two trains of beats at different phases cannot be tapped along with.
    if (OffsetShowCtrl* offset = offsetCtrl.get()) {
        offset->StopLoop();
    }
    if (ui::Button* use = useTapOffset.get()) {
        use->object().SetActive(false);
    }
    ShowStatus(Tr("TAP_ALONG"), false);
}

// One frame of the test. Beats are scheduled and the end is found on the raw DSP time, while taps
// are timed on tapClock_, which is advanced each frame whether or not there is a tap.
void OptionsCtrl::RunTapTest() {
    const double dsp = AudioSettings::DspTime();
    const double now = tapClock_.Advance(dsp);
    // Each beat is scheduled just ahead of its time, exactly on the DSP clock.
    if (nextBeat_ < TapTest::kBeats &&
        dsp + AudioSettings::SafeScheduleLead() + 0.1 >= tapTest_.BeatTime(nextBeat_)) {
        if (offsetCtrl.get() != nullptr) {
            beat_.SetClip(offsetCtrl->beatClip);
        }
        beat_.PlayScheduled(tapTest_.BeatTime(nextBeat_));
        ++nextBeat_;
    }
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetPointerDown()) {
        tapTest_.Tap(now);
    }
    if (tapTest_.Finish(dsp)) {
        // The preview's beats come back once the test's have stopped.
        if (OffsetShowCtrl* offset = offsetCtrl.get()) {
            offset->Start();
        }
        // With fewer than four taps no offset is offered, and the button stays hidden as
        // StartTapTest left it.
        if (tapTest_.taps() < 4) {
            ShowStatus(Tr("TAP_TOO_FEW"), true);
            return;
        }
        ShowStatus(tapTest_.ResultText(), false);
        if (ui::Button* use = useTapOffset.get()) {
            use->object().SetActive(true);
        }
    }
}

void OptionsCtrl::UseTapOffset() {
    // Hidden before the write, so one test's suggestion is applied once, whether or not the write
    // succeeds.
    if (ui::Button* use = useTapOffset.get()) {
        use->object().SetActive(false);
    }
    try {
        WriteSetting(&S::musicOffset, tapTest_.SuggestedOffset());
    } catch (const Error& e) {
        // Shows what the store holds after the failed write. UpdateData leaves the status line
        // alone, so the message below stays.
        UpdateData();
        ShowStatus(TrFormat("SAVE_FAILED", {e.what()}), true);
        return;
    }
    UpdateData();
    ShowStatus(Tr("SAVED"), false);
}

void OptionsCtrl::SetResourcesPath() {
    if (!makeFolderPicker) {
        return;
    }
    // The picker is made on first use and kept for later ones. Pressing the button while it is
    // open does nothing, so a request under way is not replaced.
    if (!picker_) {
        picker_ = makeFolderPicker();
    }
    if (picker_ && !picker_->isOpen()) {
        picker_->Open(ChooseFolderRequest());
    }
}

void OptionsCtrl::Update() {
    if (picker_) {
        if (std::optional<FolderChoice> answer = picker_->TakeAnswer()) {
            bool stored = false;
            try {
                // There are two layers here: the outer optional says an answer has come, the inner
                // one whether it holds a folder. Without a folder nothing is written and the
                // PATH_INVALID message is shown.
                stored = *answer && StoreResourcesPath(**answer);
            } catch (const Error& e) {
                // A store that cannot be written keeps the folder for this run only: said so.
                ShowStatus(TrFormat("SAVE_FAILED", {e.what()}), true);
                // Counted as stored so that UpdateData below shows the folder now in use.
                stored = true;
            }
            if (stored) {
                Log::Info("Set resources path = " + FileManager::ResourcesPath());
                UpdateData();
            } else {
                Utils::AndroidToastStringShow(Tr("PATH_INVALID"));
            }
        }
        // An open picker takes the frame: the keys below must not move the focus or leave the
        // panel behind it.
        if (picker_->isOpen()) {
            return;
        }
    }
    // Space and presses are taps now, and Tab, Escape and Return are not looked at until the test
    // ends.
    if (tapTest_.running()) {
        RunTapTest();
        return;
    }
    // Each Tab moves one field, however many came between two frames.
    for (int tabs = Input::GetKeyDownCount(KeyCode::Tab); tabs > 0; --tabs) {
        MoveFocus(Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift) ? -1 : 1);
    }
    const auto fields = Fields();
    // Looked up after the Tabs, so a field that has just gained the focus counts. Return in a
    // focused field is left to its own end of edit; otherwise it saves the form here.
    const bool editing = std::any_of(fields.begin(), fields.end(),
                                     [](const ui::InputField* f) { return f != nullptr && f->isFocused(); });
    if (Input::GetKeyDown(KeyCode::Escape)) {
        BackToMenu();
    } else if (!editing && Input::GetKeyDown(KeyCode::Return)) {
        ChangeData();
    }
}

void OptionsCtrl::MoveFocus(int step) {
    const auto fields = Fields();
    const int count = static_cast<int>(fields.size());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (fields[static_cast<size_t>(i)] != nullptr && fields[static_cast<size_t>(i)]->isFocused()) {
            at = i;
        }
    }
    // Adding count keeps the remainder from going negative. With seven fields, a step back from 0
    // gives (0 - 1 + 7) % 7 = 6 and a step on from 6 gives 0. With no field focused, Tab enters at
    // the first and Shift+Tab at the last.
    const int next = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
    // A step onto a field that is not assigned leaves the focus where it was.
    if (ui::InputField* field = fields[static_cast<size_t>(next)]) {
        field->ActivateInputField();
    }
}

void OptionsCtrl::ShowStatus(std::string text, bool problem) {
    if (ui::Text* line = status.get()) {
        line->text = std::move(text);
        line->color = problem ? kProblemColour : kStatusColour;
    }
}

void OptionsCtrl::ApplyHitSoundsVolume() {
    if (onHitSoundsVolume) {
        onHitSoundsVolume(ReadSetting(&S::hitSoundsVolume));
    }
}

} // namespace tovi

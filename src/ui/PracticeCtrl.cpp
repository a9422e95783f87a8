/*
 * Lets the player choose a section, speed and looping for practice, and starts the selected level
 * with them. ShowMe fills the controls from shown_ and begins reading the chart in the background.
 * StartPractice checks the typed fields, then uses that chart to see whether the section has notes
 * to judge, and only then passes the options to the menu and loads the level. A refusal at either
 * check leaves the panel open with the reason in the status text.
 */
#include "ui/PracticeCtrl.hpp"

#include "engine/Input.hpp"
#include "engine/NumberFormat.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/LevelReading.hpp"
#include "play/PracticeSection.hpp"
#include "ui/MenuCtrl.hpp"
#include "ui/SettingsForm.hpp"
#include "util/LanguageDictionary.hpp"

#include <cmath>

namespace tovi {

std::optional<double> ParsePracticeTime(std::string_view text) {
    const std::optional<float> value = ParseSettingNumber(text);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return static_cast<double>(*value);
}

std::variant<PracticeOptions, std::string> PracticeCtrl::ReadFields() const {
    // Starts from the kept options because the speed has no field to read: Slower and Faster
    // change it in shown_ directly.
    PracticeOptions options = shown_;
    const std::string fromText = from ? from->text() : std::string();
    const std::string toText = to ? to->text() : std::string();
    const std::optional<double> start = ParsePracticeTime(fromText);
    if (!start) {
        return Tr("PRACTICE_BAD_START");
    }
    options.from = *start;
    options.to.reset();
    // An end left blank or holding only spaces and tabs means no end, while an unreadable one is
    // refused. An end equal to the start is refused too, as the section would have no length.
    if (toText.find_first_not_of(" \t") != std::string::npos) {
        const std::optional<double> end = ParsePracticeTime(toText);
        if (!end || *end <= *start) {
            return Tr("PRACTICE_BAD_END");
        }
        options.to = *end;
    }
    // 0 loops stands for the toggle being on, and ShowMe reads it back the same way.
    options.loops = loop && loop->isOn() ? 0 : 1;
    return options;
}

void PracticeCtrl::Start() {
    // The panel starts hidden.
    HideMe();
}

void PracticeCtrl::ShowMe() {
    BasePanel::ShowMe();
    // A future from std::async waits for its task when the last reference goes, so this line can
    // pause while an earlier chart is still being read.
    chart_ = {};
    if (const MenuCtrl* menu = MenuCtrl::instance.get()) {
        if (const LevelEntry* entry = menu->catalog().selectedEntry()) {
            chart_ =
                std::async(std::launch::async, [folder = entry->folder]() -> std::shared_ptr<const Chart> {
                    LevelInfo info;
                    info.ResourcesPath = folder.string();
                    try {
                        ReadLevelFolder(info, nullptr, BadRows::ListOnly);
                    } catch (const LevelLoadError&) {
                        // A chart that cannot be read gives null, which SectionProblem lets pass,
                        // so the section check does not block the start.
                        return nullptr;
                    }
                    return info.Chart;
                }).share();
        }
    }
    if (ui::InputField* field = from.get()) {
        field->SetText(FormatSettingNumber(static_cast<float>(shown_.from)));
    }
    if (ui::InputField* field = to.get()) {
        field->SetText(shown_.to ? FormatSettingNumber(static_cast<float>(*shown_.to)) : std::string());
    }
    if (ui::Toggle* toggle = loop.get()) {
        toggle->SetIsOnWithoutNotify(shown_.loops == 0);
    }
    if (ui::Text* text = status.get()) {
        text->text.clear();
    }
    ShowSpeed();
}

void PracticeCtrl::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) {
        BackToMenu();
    } else if (Input::GetKeyDown(KeyCode::Return)) {
        StartPractice();
    }
}

void PracticeCtrl::ShowSpeed() {
    if (ui::Text* text = speed.get()) {
        text->text = "x" + FormatFixed(shown_.speed, 2);
    }
}

void PracticeCtrl::Slower() {
    // The stepped speed goes through NearestPracticeSpeed, so what is kept and shown is a speed
    // that function gives.
    shown_.speed = NearestPracticeSpeed(shown_.speed - PracticeOptions::kSpeedStep);
    ShowSpeed();
}

void PracticeCtrl::Faster() {
    shown_.speed = NearestPracticeSpeed(shown_.speed + PracticeOptions::kSpeedStep);
    ShowSpeed();
}

void PracticeCtrl::StartPractice() {
    const auto read = ReadFields();
    if (const std::string* problem = std::get_if<std::string>(&read)) {
        if (ui::Text* text = status.get()) {
            text->text = *problem;
        }
        return;
    }
    if (const std::optional<std::string> problem = SectionProblem(std::get<PracticeOptions>(read))) {
        if (ui::Text* text = status.get()) {
            text->text = *problem;
        }
        return;
    }
    // Kept only after both checks, so a refused section does not replace the last accepted one.
    shown_ = std::get<PracticeOptions>(read);
    MenuCtrl* menu = MenuCtrl::instance.get();
    if (menu == nullptr) {
        return;
    }
    HideMe();
    UIManager::Instance().ShowPanel("Menu");
    // Set before LoadLevel is called, so the load begins with this section in place.
    menu->practice = shown_;
    menu->LoadLevel();
}

std::optional<std::string> PracticeCtrl::SectionProblem(const PracticeOptions& options) {
    // No reading was started when no level was selected, and get() must not be called on such a
    // future.
    if (!chart_.valid()) {
        return std::nullopt;
    }
    // Read while the player typed; a large chart may still take a moment.
    const std::shared_ptr<const Chart>& chart = chart_.get();
    if (chart == nullptr || SectionHasJudgedNotes(*chart, options)) {
        return std::nullopt;
    }
    return EmptySectionMessage(options);
}

void PracticeCtrl::BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    HideMe();
}

} // namespace tovi

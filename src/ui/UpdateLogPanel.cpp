/*
 * Shows the update log and scrolls it by replacing the text with the part of the log that begins
 * at the first visible line. Awake loads both change logs; Start picks one, builds the log,
 * records where its lines begin and works out how far it may scroll. Update turns keys and wheel
 * into line steps for ScrollBy, which stays within the limit set by Start.
 */
#include "ui/UpdateLogPanel.hpp"

#include "engine/Input.hpp"
#include "engine/RichText.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "ui/UpdateLog.hpp"
#include "util/LanguageDictionary.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

constexpr float kLineSpacing = 1.25f;
constexpr float kWheelLines = 3;

} // namespace

float EstimatedLogHeight(std::string_view log, float fontSize) {
    RichText parsed;
    ParseRichText(log, parsed);
    float height = 0;
    float tallest = 0;
    for (const RichRun& run : parsed.runs) {
        const float size = run.style.size.value_or(fontSize);
        const std::string_view part = std::string_view(parsed.text).substr(run.begin, run.end - run.begin);
        size_t at = 0;
        while (true) {
            const size_t feed = part.find('\n', at);
            // Text before the feed can raise the line's height. An empty line takes the size of
            // the run that holds its feed, while a feed that follows text from an earlier run adds
            // nothing.
            if (feed > at || tallest == 0) {
                tallest = std::max(tallest, size);
            }
            if (feed == std::string_view::npos) {
                break;
            }
            height += tallest * kLineSpacing;
            tallest = 0;
            at = feed + 1;
        }
    }
    // The last line has no feed to close it, so it is added here, at least as tall as plain text:
    // "a" and "b" on two lines at size 20 give 25 + 25 = 50.
    return height + std::max(tallest, fontSize) * kLineSpacing;
}

void UpdateLogPanel::Awake() {
    BasePanel::Awake();
    txtZh = std::string(ChangeLogText(UiLanguage::SimplifiedChinese));
    txtEn = std::string(ChangeLogText(UiLanguage::English));
}

void UpdateLogPanel::Start() {
    const UiLanguage language = LanguageDictionary::Current();
    txt = language == UiLanguage::English ? txtEn : txtZh;
    log = BuildUpdateLog(txt, language);
    lineStarts_.clear();
    // A log "ab", feed, "cd" gives the starts 0 and 3. The inner test stops after the last line,
    // where find would return npos and the step would wrap to 0.
    for (size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
        lineStarts_.push_back(at);
        if (log.find('\n', at) == std::string::npos) {
            break;
        }
    }
    if (ui::Text* shown = text.get()) {
        shown->text = log;
        shown->richText = true;
        const auto* box = shown->object().GetComponent<ui::RectTransform>();
        const float height = box != nullptr ? box->rect().height : 0;
        const auto size = static_cast<float>(shown->fontSize);
        while (
            lastFirstLine_ + 1 < static_cast<int>(lineStarts_.size()) &&
            EstimatedLogHeight(std::string_view(log).substr(lineStarts_[static_cast<size_t>(lastFirstLine_)]),
                               size) > height) {
            ++lastFirstLine_;
        }
    }
    HideMe();
}

void UpdateLogPanel::ShowMe() {
    BasePanel::ShowMe();
    firstLine_ = 0;
    if (ui::Text* shown = text.get()) {
        shown->text = log;
    }
}

void UpdateLogPanel::BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    HideMe();
}

void UpdateLogPanel::ScrollBy(int lines) {
    const int first = std::clamp(firstLine_ + lines, 0, lastFirstLine_);
    if (first == firstLine_ || lineStarts_.empty()) {
        return;
    }
    firstLine_ = first;
    if (ui::Text* shown = text.get()) {
        shown->text = log.substr(lineStarts_[static_cast<size_t>(first)]);
    }
}

void UpdateLogPanel::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) {
        BackToMenu();
        return;
    }
    // Wheel up is positive and must move to earlier lines, hence the minus: 1 gives -3, and -0.5
    // gives 2, as lround rounds halves away from zero.
    int move = -static_cast<int>(std::lround(Input::mouseScrollDelta().y * kWheelLines));
    move += Input::GetKeyDownCount(KeyCode::DownArrow) - Input::GetKeyDownCount(KeyCode::UpArrow);
    if (move != 0) {
        ScrollBy(move);
    }
}

} // namespace tovi

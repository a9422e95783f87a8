/*
 * Shows the stored plays of the level selected in the menu as rows and as a bar plot of their
 * scores. ShowMe finds the chart's md5, reads its plays from the history and hands them to Show,
 * which fills the rows and then calls FillPlot. When there is no level, chart or play to show,
 * ShowProblem hides both and gives the reason instead. Rows and plot draw on the same list,
 * shown_, which is newest first.
 */
#include "ui/PlayHistoryCtrl.hpp"

#include "engine/Input.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "gameplay/Scoring.hpp"
#include "play/PracticeLabel.hpp"
#include "play/ResultRank.hpp"
#include "ui/LevelLabels.hpp"
#include "ui/MenuCtrl.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/PlayTimeText.hpp"

#include <algorithm>

namespace tovi {
namespace {

void SetText(const Ref<ui::Text>& text, std::string value) {
    if (ui::Text* shown = text.get()) {
        shown->text = std::move(value);
    }
}

// Plays store their rank as text, so it is looked up by name. A name that matches no rank gives
// nothing, and Show then turns the badge off.
std::optional<Rank> RankNamed(const std::string& name) {
    for (const Rank rank : kRanks) {
        if (RankName(rank) == name) {
            return rank;
        }
    }
    return std::nullopt;
}

} // namespace

std::string PlaysLine(std::optional<int32_t> count, std::optional<int64_t> lastPlayedAtMs) {
    // A missing count is taken as 0, and a count without a time also reads as not played, since
    // both sentences below need the time.
    if (count.value_or(0) <= 0 || !lastPlayedAtMs) {
        return Tr("NOT_PLAYED");
    }
    const std::string last = LocalPlayTimeText(*lastPlayedAtMs);
    return *count == 1 ? TrFormat("PLAYED_ONCE", {last})
                       : TrFormat("PLAYED_TIMES", {std::to_string(*count), last});
}

std::string PlayedHowText(const StoredPlay& play) {
    return Tr(play.keyboard ? "HISTORY_KEYBOARD" : "HISTORY_TOUCH");
}

// Empty for a whole play without hyper mode. A hyper play of a section gets both parts, joined by
// HISTORY_AND.
std::string PlayModeText(const StoredPlay& play) {
    std::string hyper;
    if (play.hyper) {
        hyper = Tr(play.failed ? "HISTORY_HYPER_FAILED" : "HISTORY_HYPER");
    }
    if (!play.practice) {
        return hyper;
    }
    const std::string section =
        PracticeLabel(PracticeOptions{play.practice->from, play.practice->to, 1, play.practice->speed});
    return hyper.empty() ? section : TrFormat("HISTORY_AND", {hyper, section});
}

void PlayHistoryCtrl::Start() {
    // The panel starts hidden.
    HideMe();
}

void PlayHistoryCtrl::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) {
        BackToMenu();
    }
}

void PlayHistoryCtrl::ShowMe() {
    BasePanel::ShowMe();
    const MenuCtrl* menu = MenuCtrl::instance.get();
    const LevelEntry* entry = menu != nullptr ? menu->catalog().selectedEntry() : nullptr;
    if (entry == nullptr) {
        ShowProblem({}, Tr("NO_MATCH"));
        return;
    }
    const LevelDetails* details = menu->catalog().Details(menu->catalog().selected());
    const std::string title = LabelsOf(*entry, details).title;
    // A level is known before its details are; until they are there, no md5 exists to look the
    // plays up by.
    if (details == nullptr) {
        ShowProblem(title, Tr("READING"));
        return;
    }
    // The plays are the chart's, as its bests are: a chart that cannot be read has none to show.
    if (details->md5.empty()) {
        ShowProblem(title, details->problem.value_or(Tr("NOT_PLAYED")));
        return;
    }
    try {
        const PlayHistory& history = Prefs::History();
        // Both reads are inside the try, so a history that cannot be read becomes a message in the
        // panel and no half-filled table.
        Show(title, history.Newest(details->md5, kShownPlays), history.SummaryOf(details->md5));
    } catch (const Error& e) {
        ShowProblem(title, TrFormat("HISTORY_UNREADABLE", {e.what()}));
    }
}

void PlayHistoryCtrl::BackToMenu() {
    UIManager::Instance().ShowPanel("Menu");
    HideMe();
}

void PlayHistoryCtrl::ShowProblem(const std::string& title, const std::string& problem) {
    // Emptied so that shown() does not go on giving the plays of the level before.
    shown_.clear();
    SetText(levelTitle, title);
    SetText(summary, {});
    SetText(status, problem);
    if (SceneObject* list = table.get()) {
        list->SetActive(false);
    }
    if (SceneObject* frame = plot.get()) {
        frame->SetActive(false);
    }
}

void PlayHistoryCtrl::Show(const std::string& title, const std::vector<StoredPlay>& newest,
                           std::optional<PlaysSummary> all) {
    // An empty list must not get past here: FillPlot takes the first and last of shown_ without
    // checking.
    if (newest.empty()) {
        ShowProblem(title, Tr("NOT_PLAYED"));
        return;
    }
    // Cut to the number of rows and bars, whatever length the caller passes.
    shown_.assign(newest.begin(),
                  newest.begin() + static_cast<ptrdiff_t>(std::min(newest.size(), kShownPlays)));
    SetText(levelTitle, title);
    SetText(summary, all ? PlaysLine(all->count, all->lastPlayedAtMs) : std::string());
    SetText(status, {});
    if (SceneObject* list = table.get()) {
        list->SetActive(true);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (SceneObject* line = row.row.get()) {
            line->SetActive(i < shown_.size());
        }
        // A row left over is only hidden; its old texts stay until it is used again.
        if (i >= shown_.size()) {
            continue;
        }
        const StoredPlay& play = shown_[i];
        SetText(row.when, LocalPlayTimeText(play.playedAtMs));
        SetText(row.score, FormatScore(play.score));
        SetText(row.accuracy, FormatAccuracy(static_cast<float>(play.accuracy)));
        SetText(row.perfect, std::to_string(play.perfect));
        SetText(row.good, std::to_string(play.good));
        SetText(row.bad, std::to_string(play.bad));
        SetText(row.miss, std::to_string(play.miss));
        SetText(row.combo, std::to_string(play.maxCombo));
        SetText(row.how, PlayedHowText(play));
        SetText(row.mode, PlayModeText(play));
        if (ui::Image* badge = row.rank.get()) {
            const std::optional<Rank> rank = RankNamed(play.rank);
            badge->SetEnabled(rank.has_value());
            if (rank) {
                // The rank's value is the index, so rankSprites must keep the order of the ranks.
                badge->sprite = rankSprites[static_cast<size_t>(*rank)];
            }
        }
    }
    FillPlot();
}

void PlayHistoryCtrl::FillPlot() {
    if (SceneObject* frame = plot.get()) {
        frame->SetActive(true);
    }
    // Oldest on the left, a slot a play, as many slots as plays shown.
    const size_t count = shown_.size();
    // The width is shared among all twenty slots, not the plays there are, so bars keep their size
    // and a short history fills only the left.
    const float slot = plotSize.x / static_cast<float>(kShownPlays);
    for (size_t i = 0; i < bars.size(); ++i) {
        ui::Image* bar = bars[i].get();
        if (bar == nullptr) {
            continue;
        }
        bar->object().SetActive(i < count);
        if (i >= count) {
            continue;
        }
        // Turns newest first into oldest first: with three plays, bar 0 takes shown_[2] and bar 2
        // takes shown_[0].
        const StoredPlay& play = shown_[count - 1 - i];
        const float fraction = std::clamp(static_cast<float>(play.score) / 1000000.0f, 0.0f, 1.0f);
        if (auto* rect = bar->object().GetComponent<ui::RectTransform>()) {
            // In a plot 600 wide and 120 high a slot is 30, so a score of 750000 gives a bar 24
            // wide and 90 high, with bar 2 starting at 63. The lower limits keep a score of 0
            // visible as a thin line.
            rect->sizeDelta = {std::max(slot - 6, 2.0f), std::max(fraction * plotSize.y, 3.0f)};
            rect->SetAnchoredPosition({slot * static_cast<float>(i) + 3, 0});
        }
        // A failed play has its colour even when it was also a practice.
        bar->color = play.failed ? failedColour : play.practice ? practiceColour : wholeColour;
    }
    SetText(plotFrom, LocalPlayTimeText(shown_.back().playedAtMs));
    // With a single play both ends would show the same time, so the right one is left empty.
    SetText(plotTo, count > 1 ? LocalPlayTimeText(shown_.front().playedAtMs) : std::string());
}

} // namespace tovi

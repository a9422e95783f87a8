// The history panel "History": the chosen level's last 20 plays, newest first, with when, score,
// rank, accuracy, the counts, the longest combo and how each was played, and over them a plot of
// those plays' scores, oldest on the left. Escape or Back goes back to the menu.
#pragma once

#include "engine/Color.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/Vector.hpp"
#include "engine/prefs/PlayHistory.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/BasePanel.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class SceneObject;

// What the menu says of how often a level was played: "Played 5 times · last 2027-01-03 22:52",
// or that it was not played yet.
std::string PlaysLine(std::optional<int32_t> count, std::optional<int64_t> lastPlayedAtMs);

// How a play was played, for its row: by touch or by keys, with hyper mode, a failed one, a
// practice's section.
std::string PlayedHowText(const StoredPlay& play);
std::string PlayModeText(const StoredPlay& play);

class PlayHistoryCtrl final : public BasePanel {
public:
    static constexpr size_t kShownPlays = 20;

    // One play's row; hidden when there are fewer plays.
    struct Row {
        Ref<SceneObject> row;
        Ref<ui::Text> when;
        Ref<ui::Text> score;
        Ref<ui::Image> rank;
        Ref<ui::Text> accuracy;
        Ref<ui::Text> perfect;
        Ref<ui::Text> good;
        Ref<ui::Text> bad;
        Ref<ui::Text> miss;
        Ref<ui::Text> combo;
        Ref<ui::Text> how;
        Ref<ui::Text> mode;
    };

    Ref<ui::Text> levelTitle;
    Ref<ui::Text> summary;
    // Shown instead of the rows when there is nothing to list, and why.
    Ref<ui::Text> status;
    Ref<SceneObject> table;
    std::array<Row, kShownPlays> rows;
    // The rank badges, in the order of the ranks.
    std::array<std::shared_ptr<const Sprite>, 8> rankSprites;
    // The plot: a bar a play, bottom-left anchored in a frame of plotSize; the first and the last
    // play's times under it.
    Ref<SceneObject> plot;
    std::array<Ref<ui::Image>, kShownPlays> bars;
    Vector2 plotSize{0, 0};
    // A whole play's bar, a practice's (part of the chart), a failed hyper play's.
    Color wholeColour{1, 1, 1, 1};
    Color practiceColour{1, 1, 1, 0.5f};
    Color failedColour{1, 0.5f, 0.5f, 1};
    Ref<ui::Text> plotFrom;
    Ref<ui::Text> plotTo;

    void Start() override;
    void Update() override;
    // Reads the plays of the level chosen in the menu.
    void ShowMe() override;
    void BackToMenu();

    // Fills the panel with a level's newest plays (newest first) and what is known of all its
    // plays; an empty list says the level was not played yet.
    void Show(const std::string& title, const std::vector<StoredPlay>& newest,
              std::optional<PlaysSummary> all);
    // Says why there is nothing to show.
    void ShowProblem(const std::string& title, const std::string& problem);

    const std::vector<StoredPlay>& shown() const { return shown_; }

private:
    void FillPlot();

    std::vector<StoredPlay> shown_;
};

} // namespace tovi

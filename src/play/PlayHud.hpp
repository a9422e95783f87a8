// The play screen's heads-up display: combo with its label, score, accuracy and the progress bar,
// shown from the play state. Texts change only when their values do, reusing their storage.
#pragma once

#include "engine/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"
#include "gameplay/PlayStatus.hpp"

#include <string>

namespace tovi {

class PlayHud {
public:
    Ref<ui::Text> comboShow;
    Ref<ui::Text> comboNameText;
    // The words under the combo, in the menus' language.
    std::string comboWord{"COMBO"};
    std::string autoplayWord{"AUTOPLAY"};
    Ref<ui::Text> scoreText;
    Ref<ui::Text> accText;
    Ref<SceneObject> progressBar;

    // The combo label reads "AUTOPLAY" with autoplay on and "COMBO" otherwise; the number shows
    // from a combo of 3.
    void UpdateCombo(const PlayStatus& state, bool isAuto);
    void UpdateScore(const PlayStatus& state, bool hyper);
    // "100.00%" until a note is judged.
    void UpdateAcc(const PlayStatus& state);
    // The bar runs across the screen's 1920 units with the music.
    void UpdateProgress(const PlayStatus& state, float musicLength);

private:
    int32_t shownCombo_{-1};
    int32_t shownScore_{-1};
    int32_t shownJudged_{-1};
};

} // namespace tovi

#include "app/ReplayPlayback.hpp"

#include "app/ReplayStore.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/RunSettings.hpp"

namespace tovi {

void ApplyReplaySettings(const ReplayHeader& header) {
    // Its keys are already touches, and a replay is never autoplay.
    RunChoices& choices = RunSettings::choices;
    choices.autoPlay = false;
    choices.keyboardPlay = false;
    choices.hyperMode = header.hyper;
    choices.musicOffset = header.musicOffset;
    choices.noteSize = header.noteSize;
    ReplayRun::playingBack = true;
    OverUI::IsReplay = true;
    LevelController::requiredChartMd5 = header.chartMd5;
}

void EndReplayPlayback() {
    ReplayRun::playingBack = false;
    OverUI::IsReplay = false;
    ReplayRun::fps = 120;
    LevelController::requiredChartMd5.clear();
}

} // namespace tovi

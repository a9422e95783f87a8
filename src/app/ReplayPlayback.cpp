#include "app/ReplayPlayback.hpp"

#include "app/ReplayStore.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"

namespace tovi {

void ApplyReplaySettings(const ReplayHeader& header) {
    // A replay is never autoplay. Its keys are keys again (an older one's are touches already).
    Prefs::OverrideInt("AutoPlay", 0);
    Prefs::OverrideInt("KeyboardPlay", header.format >= 2 && header.keyboard ? 1 : 0);
    Prefs::OverrideInt("HyperMode", header.hyper ? 1 : 0);
    Prefs::OverrideFloat("MusicOffset", header.musicOffset);
    Prefs::OverrideFloat("NoteSize", header.noteSize);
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

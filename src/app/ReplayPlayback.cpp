#include "app/ReplayPlayback.hpp"

namespace tovi {

void ApplyReplay(const ReplayHeader& header, PlayRequest& play) {
    // A replay is never autoplay. Its keys are keys again (an older one's are touches already).
    play.autoPlay = false;
    play.keyboard = header.format >= 2 && header.keyboard;
    play.hyper = header.hyper;
    play.settings.musicOffset = header.musicOffset;
    play.settings.noteSize = header.noteSize;
    play.practice = header.practice;
    play.replayChartMd5 = header.chartMd5;
    // The snapshot says what the play plays with.
    play.settings.autoPlay = play.autoPlay;
    play.settings.hyperMode = play.hyper;
    play.settings.keyboardPlay = play.keyboard;
}

} // namespace tovi

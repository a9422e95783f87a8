// One play as it is asked for: the level with its chart, the stored settings at that moment,
// this play's own choices (autoplay, hyper mode, keys as fingers, a practice's section), and
// input that plays in place of the player's (a touch script, or a replay with the chart it must
// be played on). Everything a play reads comes from here; a retry plays the same request again.
#pragma once

#include "gameplay/PlayInput.hpp"
#include "play/PracticeOptions.hpp"
#include "util/SettingsSnapshot.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class LevelInfo;
struct PackInfo;

struct PlayRequest {
    static constexpr int kDefaultFrameRate = 120;

    // The level, read, with its chart.
    std::shared_ptr<const LevelInfo> level;
    // The stored settings as the play was asked for, with the run's own choices laid over.
    SettingsSnapshot settings;
    bool autoPlay{false};
    // Hyper mode: never together with autoplay (see SettleChoices).
    bool hyper{false};
    // Letters, digits and Space are fingers.
    bool keyboard{false};
    std::optional<PracticeOptions> practice;
    // Events in game time that play in place of the player's touches and keys.
    std::shared_ptr<const std::vector<PlayInputEvent>> script;
    // A replay played back: the digest of its chart, which is the only one it plays; such a play
    // writes no replay and stores no best.
    std::optional<std::string> replayChartMd5;
    // The frame rate the play runs at, for the replay it writes.
    int frameRate{kDefaultFrameRate};
    // The play begins at this game time (the music from its place there) instead of at the
    // chart's start, and, when `startPaused`, stands paused there until it is continued (a live
    // preview of a chart being edited). A practice has its own start.
    std::optional<double> startAt;
    bool startPaused{false};
    // A live preview of a chart being edited: played by autoplay, it never ends (it stands paused
    // at the music's end, to be sought back from), and it writes no replay and stores nothing.
    bool preview{false};

    bool isReplay() const { return replayChartMd5.has_value(); }
    // The level's pack info, which says how its chart plays (its aspect, how holds are
    // covered, ...): null without a level or a pack.
    const PackInfo* pack() const;
    // Autoplay and hyper mode exclude each other: both asked for give neither. A preview is
    // autoplay alone.
    void SettleChoices();
};

// A request from the stored settings (with the run's own choices laid over, RunSettings.hpp):
// their values and their autoplay, hyper mode and keyboard choices, for the level given.
PlayRequest StoredPlayRequest(std::shared_ptr<const LevelInfo> level = nullptr);

// Loads the play scene for the request (the level must be read).
void StartPlayScene(PlayRequest request);

} // namespace tovi

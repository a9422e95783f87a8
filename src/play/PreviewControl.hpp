// The live preview of a chart being edited, beside the play scene's controller. It watches the
// level folder (the chart, its line file, the pictures, the song, the effects file, the pack's
// info file), and once a save is over reads the level again off the main thread and has the play
// take it at its game time, paused if it was; a level that cannot be read leaves the last one
// playing and is told, with its file, line and column, until a save that reads. Its keys:
//   Space        pause, go on (at once, no countdown; from the start again once at the end)
//   Left, Right  a second back or on (with Shift: five)
//   [ ]          the loop section's start and end (the play goes back to its start at its end);
//                an end not after the start clears the section
//   , .          a frame back or on, while paused
//   Up, Down     the speed, 0.5 ... 2 (the music's pitch kept)
//   L            the line numbers
//   Escape       leave
// Made before the controller, so that what it changes plays in the same frame.
#pragma once

#include "engine/ChangeBurst.hpp"
#include "engine/Component.hpp"
#include "engine/FolderWatch.hpp"
#include "play/LevelReread.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tovi {

class LevelController;

class PreviewControl final : public Behaviour {
public:
    static constexpr double kSeek = 1;
    static constexpr double kLongSeek = 5;
    static constexpr std::array<double, 7> kSpeeds{0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};

    Ref<LevelController> level;
    // Leaves the preview (Escape).
    std::function<void()> leave;
    // What a frame step moves by: one frame of the run.
    double frameStep{1.0 / 120};

    void Start() override;
    void Update() override;

    // What the screen shows.
    // Why the last save could not be read, until one can.
    const std::optional<ReadProblem>& problem() const { return problem_; }
    const std::vector<ReadProblem>& warnings() const { return warnings_; }
    std::optional<double> loopStart() const { return loopStart_; }
    std::optional<double> loopEnd() const { return loopEnd_; }
    double speed() const { return kSpeeds[speedIndex_]; }
    // The folder is watched (false when the system refused, or the folder went away).
    bool watching() const { return watch_.watching(); }
    // Readings the play took or refused so far.
    int readings() const { return readings_; }
    // A reading is waited for or under way.
    bool reading() const { return burst_.pending() || rereader_.busy(); }

    // Whether a change of this entry of the level folder concerns the level: a file of a kind a
    // level reads (not an editor's backup, swap or temporary file), or a folder inside (its
    // pictures).
    static bool ConcernsLevel(const std::filesystem::path& folder, std::string_view name);

private:
    void TakeChanges();
    void TakeReading();
    void ReadKeys();
    void KeepLoop();
    void TogglePause();
    void SeekBy(double seconds);
    void SeekTo(double gameTime);

    FolderWatch watch_;
    ChangeBurst burst_;
    LevelRereader rereader_;
    // The song changed: it is read again once the level is.
    bool songChanged_{false};
    std::optional<ReadProblem> problem_;
    std::vector<ReadProblem> warnings_;
    std::optional<double> loopStart_;
    std::optional<double> loopEnd_;
    size_t speedIndex_{2};
    int readings_{0};
};

} // namespace tovi

// The play scene's start-and-pause controls, a view of the play's phase (Play.hpp): they ask the
// play to start once the music has been asked for, to pause on a double tap of the pause button
// or when the app loses focus, and to continue (after the play's three-second countdown); they
// show the pause panel, the ring and the countdown as the play's phase goes, and lead back to the
// menu or into a retry of the same request. The play schedules every change on the DSP clock, the
// music's with it, so music and chart clock never drift apart.
#pragma once

#include "engine/Component.hpp"
#include "engine/Factory.hpp"
#include "engine/Routine.hpp"
#include "engine/Tween.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "gameplay/PlayStatus.hpp"

#include <functional>
#include <string_view>

namespace tovi {

class LevelController;
class Play;

class PauseGame final : public Behaviour {
public:
    // A view of the play's phase under the flags' names (before a play scene is up: the state of
    // a play waiting to start).
    struct PhaseFlag {
        bool (*test)(const PlayStatus&);
        operator bool() const;
    };
    // The chart clock and all play-scene updates are frozen (from the scene's first frame until
    // play starts, while paused and counting down, and after a failure).
    static constexpr PhaseFlag IsPause{[](const PlayStatus& state) { return state.IsPause(); }};
    // Play has started and has not ended; pausing is only possible while it holds.
    static constexpr PhaseFlag IsStart{[](const PlayStatus& state) { return state.IsStart(); }};

    Ref<ui::CanvasGroup> pausePanel;
    // The countdown shown while resuming; made for each resume and destroyed after 3 s.
    Factory<> resumeTimer;
    // Fires the scene's UI animation triggers ("ExitLevel", "EndLevel").
    std::function<void(std::string_view trigger)> gameUiAnim;
    Ref<ui::Image> pauseRing;
    AudioClipPtr clip;

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool isPaused) override;

    // The play this controls; set by the scene builder.
    Ref<LevelController> level;

    // The wait before play begins (a second, on a framework timer); the play starts when it is
    // over and the music is ready.
    void PrepareStartGame();
    // The play has started: the chart comes into view.
    void StartGame();
    void ClickPauseButton();
    Routine ClickPause();
    // Nothing before play, after its end, or while already paused or counting down.
    void Pause();
    // Starts the resume countdown; a resume already counting down ignores it.
    void ClickContinueButton();
    // The play goes on again: the pause panel fades out.
    void ContinueGame();
    // A new play of the same request (a practice: every pass again).
    void ReStart();
    void ClickBack();
    void End();

    bool clickedPause() const { return _clickedPause; }

private:
    Play* ThePlay() const;
    // The play is a preview, whose keys and focus are its own (PreviewControl.hpp).
    bool Previewing() const;

    bool _clickedPause{false};
    TweenHandle _pauseRingTween;
    // The phase seen last frame, so that the panel follows the play's changes.
    PlayPhase shown_{PlayPhase::Waiting};
};

} // namespace tovi

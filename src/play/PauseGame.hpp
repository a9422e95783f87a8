// The play scene's start-and-pause controller. It owns the two flags every play-scene component
// tests before advancing, schedules the music on the DSP clock when the level begins (applying
// the music offset by delaying either the music or the chart clock), pauses on a double tap of
// the pause button or when the app loses focus, resumes after a three-second countdown, and leads
// back to the menu or into a replay.
//
// The music and the chart clock never drift apart: a pause and a resume are both scheduled on the
// DSP clock a little ahead (far enough that the mixer has not passed that point yet), and the
// chart clock records exactly those times, so the music stops and starts where the clock says.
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

struct PracticeOptions;

class PauseGame final : public Behaviour {
public:
    // A view of the play state's phase under the flags' names (before a play scene is up: the
    // state of a play waiting to start).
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

    // The waits before play begin; play starts when they are over and the music is ready.
    void PrepareStartGame();
    void MusicReady();
    void StartGame();
    // Schedules the music `offset` seconds ahead on the DSP clock; returns the DSP time.
    double PlayMusic(double offset);
    void ClickPauseButton();
    Routine ClickPause();
    // Nothing before play, after its end, or while already paused or counting down.
    void Pause();
    // Starts the resume countdown; a resume already counting down ignores it.
    void ClickContinueButton();
    // The end of the resume countdown: the clock and the music go on, both scheduled for the
    // same DSP time.
    void FinishCountdown();
    void ContinueGame();
    void ResumeAudio();
    void ReStart();
    void ClickBack();
    void End();

    bool clickedPause() const { return _clickedPause; }

    // The DSP time the music was scheduled to start at (0 until it was).
    double musicStartDsp() const { return musicStartDsp_; }

private:
    // Once the waits before play are over and the music is ready, the start sequence's timer
    // step: the music is scheduled and the chart clock started.
    void TryStart();
    void StartPractice(const PracticeOptions& practice);
    PlayStatus* State() const;

    bool _clickedPause{false};
    TweenHandle _pauseRingTween;
    bool startDue_{false};
    bool musicReady_{false};
    bool started_{false};
    // The DSP time the music was scheduled to start at, from which the chart clock's start is
    // set exactly.
    double musicStartDsp_{0};
    // A practice play: where its chart clock starts on the DSP clock.
    double chartStartDsp_{0};
    // The DSP time the pending resume is scheduled for.
    double resumeDsp_{0};
};

} // namespace tovi

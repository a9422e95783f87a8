/*
 * Runs a play from its first wait to its end, by setting the phase in the LevelController's play
 * state and by giving DSP times to the music source and the chart clock. PrepareStartGame's timer
 * and MusicReady may come in either order; both lead to TryStart, which lets the play start once.
 * Pausing goes through Pause; resuming goes from ClickContinueButton through a timer to
 * FinishCountdown, which must set resumeDsp_ before ContinueGame and ResumeAudio read it. Timer
 * callbacks that use an object hold a Ref and test it, because the object may be gone when they
 * fire.
 */
#include "play/PauseGame.hpp"

#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/AudioSource.hpp"
#include "framework/EventCenter.hpp"
#include "framework/TimerManager.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/PracticeSection.hpp"

namespace tovi {
namespace {

// How far ahead a pause or a resume is scheduled: far enough that the mixer cannot have passed
// that point when the command reaches it.
double ScheduleLead() {
    return AudioSettings::SafeScheduleLead();
}

} // namespace

// The phase is read anew at each conversion, so a flag can change between two tests in one
// function, for example after a call to Pause.
PauseGame::PhaseFlag::operator bool() const {
    if (const LevelController* controller = LevelController::instance()) {
        return test(controller->field().state());
    }
    return test(PlayStatus{});
}

PlayStatus* PauseGame::State() const {
    LevelController* controller = LevelController::instance();
    return controller != nullptr ? &controller->field().state() : nullptr;
}

void PauseGame::Start() {
    if (LevelController* controller = LevelController::instance()) {
        if (SceneObject* level = controller->m_level.get()) {
            // The level is parked far from the origin until the timer in StartGame moves it back
            // to zero.
            level->SetLocalPosition({114514, 114514, 114514});
        }
    }
}

void PauseGame::Update() {
    // The desktop keys: Escape is the pause button pressed twice, Space continues from the panel.
    if (Input::GetKeyDown(KeyCode::Escape) && IsStart && !IsPause) {
        // The first call arms the button and the second pauses. If a tap had already armed it, the
        // first call pauses and the second returns because the phase is Paused.
        ClickPauseButton();
        ClickPauseButton();
    } else if (Input::GetKeyDown(KeyCode::Space) && IsStart && IsPause) {
        // IsPause is also true before play and after a failure, so the panel must be showing as
        // well. During a countdown it still is, and ClickContinueButton turns the key away.
        if (ui::CanvasGroup* panel = pausePanel.get(); panel != nullptr && panel->object().activeSelf()) {
            ClickContinueButton();
        }
    }
}

void PauseGame::PrepareStartGame() {
    Ref<PauseGame> self(this);
    TimerManager::instance().RegisterOneShot(1, [self] {
        if (PauseGame* pause = self.get()) {
            pause->startDue_ = true;
            pause->TryStart();
        }
    });
}

void PauseGame::MusicReady() {
    musicReady_ = true;
    TryStart();
}

void PauseGame::TryStart() {
    // Nothing clears started_, so a repeated signal cannot schedule the music a second time on
    // this object.
    if (!startDue_ || !musicReady_ || started_) {
        return;
    }
    started_ = true;
    if (Practice::current) {
        StartPractice(*Practice::current);
        return;
    }
    const double offset = LevelController::musicOffset;
    // Chart time 0 is now and the music follows. With an offset of 0.5 at DSP time 100, the music
    // is set for 100.5 and StartGame puts chart time 0 at 100.5 - 0.5 = 100.
    if (offset >= 0) {
        PlayMusic(offset);
        StartGame();
        return;
    }
    // Here the music comes first, one second from now. With an offset of -0.3 at DSP time 100, it
    // starts at 101 and chart time 0 lies at 101.3, which is also when the 1.3-second timer is
    // due.
    PlayMusic(1.0);
    const float wait = static_cast<float>(std::abs(offset)) + 1;
    Ref<PauseGame> self(this);
    TimerManager::instance().RegisterOneShot(wait, [self] {
        if (PauseGame* later = self.get()) {
            later->StartGame();
        }
    });
}

double PauseGame::PlayMusic(double offset) {
    Log::Info("PlayMusic");
    // Stored before StartGame runs, since the chart clock's start is computed from it and not from
    // the time the timer fires.
    musicStartDsp_ = AudioSettings::DspTime() + offset;
    if (LevelController* controller = LevelController::instance()) {
        controller->musicSource.PlayScheduled(musicStartDsp_);
    }
    return musicStartDsp_;
}

// The music at the section's speed from the section's place, and the chart clock at the same rate
// from the section's start, both on the DSP clock.
void PauseGame::StartPractice(const PracticeOptions& practice) {
    // One plan supplies all three values, so music and chart clock share the same reading of the
    // DSP clock. chartStartDsp_ must be set before StartGame, which reads it; musicStartDsp_ is
    // not touched on this path.
    const PracticeStart plan =
        PlanPracticeStart(practice, LevelController::musicOffset, AudioSettings::DspTime(), ScheduleLead());
    if (LevelController* controller = LevelController::instance()) {
        AudioSource& music = controller->musicSource;
        music.SetTime(plan.musicTime);
        music.PlayScheduled(plan.musicDsp);
    }
    chartStartDsp_ = plan.chartDsp;
    StartGame();
}

void PauseGame::StartGame() {
    LevelController* controller = LevelController::instance();
    Ref<LevelController> level(controller);
    // The level comes back a moment later, from the timer; the clock below does not wait for it.
    TimerManager::instance().RegisterOneShot(0.005f, [level] {
        if (LevelController* c = level.get()) {
            if (SceneObject* root = c->m_level.get()) {
                root->SetLocalPosition({0, 0, 0});
            }
        }
    });
    if (controller != nullptr) {
        // Chart time 0 lies musicOffset before the music's start: exactly, whichever of the two
        // was delayed and whenever the timer's frame came.
        if (const auto& practice = Practice::current) {
            controller->StartSyncMusicTime(chartStartDsp_);
            // The rate is anchored at the section's start: game time `from` lies at chartStartDsp_
            // and advances by `speed` game seconds per DSP second.
            controller->progressControl().SetRate(practice->speed, practice->from);
        } else {
            controller->StartSyncMusicTime(musicStartDsp_ - LevelController::musicOffset);
        }
        // Sent last, so that listeners find the clock's start already set.
        EventCenter::Instance().EventTrigger<LevelController*>("StartGame", controller);
    }
}

void PauseGame::ClickPauseButton() {
    // Already paused: the button neither arms nor pauses again.
    if (const PlayStatus* state = State();
        state != nullptr && (state->phase == PlayPhase::Paused || state->phase == PlayPhase::CountingDown)) {
        return;
    }
    // A second tap while armed. The first tap's routine is not stopped: it runs out its time,
    // clears the flag again and fades the ring.
    if (_clickedPause) {
        Pause();
        _clickedPause = false;
        return;
    }
    _clickedPause = true;
    StartRoutine(ClickPause());
}

Routine PauseGame::ClickPause() {
    float timer = 0;
    // The old tween is ended first, so that two tweens do not write the ring's colour at once.
    _pauseRingTween.Kill();
    if (ui::Image* ring = pauseRing.get()) {
        _pauseRingTween = Tween::Color(*ring, {1, 1, 1, 1}, 0.25f).SetEase(TweenEase::OutSine);
    }
    while (true) {
        timer += Time::deltaTime();
        // The time allowed for the second tap, summed from frame times; it matches the length of
        // the ring's fade-in.
        if (timer > 0.25f) {
            break;
        }
        co_await NextFrame{};
    }
    _clickedPause = false;
    _pauseRingTween.Kill();
    if (ui::Image* ring = pauseRing.get()) {
        _pauseRingTween = Tween::Color(*ring, {1, 1, 1, 0}, 0.25f).SetEase(TweenEase::InSine);
    }
}

void PauseGame::Pause() {
    PlayStatus* state = State();
    // Only a running play pauses: a second pause would replay the sound and move the pause time.
    if (state == nullptr || state->phase != PlayPhase::Running) {
        return;
    }
    Log::Info("Pause");
    // One time is computed and given to both music and clock. Two separate readings could differ
    // and leave a gap between them.
    const double at = AudioSettings::DspTime() + ScheduleLead();
    if (LevelController* controller = LevelController::instance()) {
        controller->musicSource.PauseScheduled(at);
        controller->progressControl().PauseAudioAt(at);
    }
    if (clip) {
        AudioSource::PlayClipOnce(clip, 1.0f);
    }
    state->phase = PlayPhase::Paused;
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        panel->object().SetActive(true);
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 1, 0.25f);
    }
}

void PauseGame::ClickContinueButton() {
    PlayStatus* state = State();
    // One countdown at a time: a second would resume twice and leave the chart behind the music.
    if (state == nullptr || state->phase != PlayPhase::Paused) {
        return;
    }
    // Set before the timer is registered, so a further click finds a phase other than Paused and
    // returns. IsPause stays true meanwhile, which keeps the play frozen.
    state->phase = PlayPhase::CountingDown;
    if (resumeTimer) {
        SceneObject& countdown = resumeTimer(nullptr);
        countdown.SetLocalPosition({0, 0, 0});
        countdown.SetLocalRotation(0);
        Destroy(countdown, 3);
    }
    Ref<PauseGame> self(this);
    TimerManager::instance().RegisterOneShot(3, [self] {
        if (PauseGame* pause = self.get()) {
            pause->FinishCountdown();
        }
    });
}

void PauseGame::FinishCountdown() {
    const PlayStatus* state = State();
    // A play that failed or ended meanwhile stays where it is.
    if (state == nullptr || (state->phase != PlayPhase::CountingDown && state->phase != PlayPhase::Paused)) {
        return;
    }
    // With a DSP time of 50 and a lead of 0.1, both the clock and the music go on at 50.1.
    resumeDsp_ = AudioSettings::DspTime() + ScheduleLead();
    ContinueGame();
    ResumeAudio();
}

void PauseGame::ContinueGame() {
    if (LevelController* controller = LevelController::instance()) {
        controller->progressControl().ResumeAudioAt(resumeDsp_, AudioSettings::DspTime());
        // The phase turns to Running at once, while the sound returns only at resumeDsp_, a lead
        // later.
        controller->field().state().phase = PlayPhase::Running;
    }
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 0, 0.25f);
        Ref<ui::CanvasGroup> group(panel);
        TimerManager::instance().RegisterOneShot(0.25f, [group] {
            // A new pause may come during the fade-out; the panel is then in use again and must
            // stay active.
            if (ui::CanvasGroup* g = group.get(); g != nullptr && !IsPause) {
                g->object().SetActive(false);
            }
        });
    }
}

void PauseGame::ResumeAudio() {
    if (LevelController* controller = LevelController::instance()) {
        controller->musicSource.UnPauseScheduled(resumeDsp_);
    }
}

void PauseGame::ReStart() {
    // A practice starts its section over, with every pass still to play.
    Practice::passesDone = 0;
    if (LevelInfo::currentInfo) {
        LevelInfo::currentInfo->Restart();
    }
}

void PauseGame::ClickBack() {
    if (gameUiAnim) {
        gameUiAnim("ExitLevel");
    }
    // The second leaves time for the exit animation. The callback captures nothing, so the menu
    // loads even if this object is gone by then.
    TimerManager::instance().RegisterOneShot(1, [] { SceneManager::LoadSceneAsync("Menu"); });
}

void PauseGame::End() {
    if (gameUiAnim) {
        gameUiAnim("EndLevel");
    }
    if (LevelController* controller = LevelController::instance()) {
        if (SceneObject* level = controller->m_level.get()) {
            // The level's grandparent is switched off, which hides everything beneath it along
            // with the level; either ancestor may be absent.
            SceneObject* display = level->parent() != nullptr ? level->parent()->parent() : nullptr;
            if (display != nullptr) {
                display->SetActive(false);
            }
        }
    }
}

// The argument is ignored, so gaining focus takes the same path as losing it. After a loss has
// paused the play, the return changes nothing.
void PauseGame::OnApplicationFocus(bool) {
    if (IsStart && !IsPause && !Application::isEditor()) {
        Pause();
    }
}

void PauseGame::OnApplicationPause(bool) {
    if (IsStart && !IsPause && !Application::isEditor()) {
        Pause();
    }
}

} // namespace tovi

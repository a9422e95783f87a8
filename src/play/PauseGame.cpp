/*
 * Turns clicks, keys and focus changes into requests to the Play, and shows the outcome with a
 * panel, a ring, a countdown and a sound. The phase belongs to Play, which may refuse a request;
 * the panel and countdown are shown only after it accepts. Update compares the phase with the one
 * last shown, which is how the end of a countdown, decided inside Play, reaches the panel. Delayed
 * work runs on framework timers that hold Refs and check them again when they fire, since the
 * scene may be gone by then.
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

namespace tovi {

// Evaluated at each use, so a flag read just after a pause already shows it. It goes through the
// controller's static instance, so timers can test it without a PauseGame.
PauseGame::PhaseFlag::operator bool() const {
    if (const LevelController* controller = LevelController::instance()) {
        return test(controller->play().state());
    }
    return test(PlayStatus{});
}

// Null when no controller is set or it is gone, so callers check the result before use.
Play* PauseGame::ThePlay() const {
    LevelController* controller = level.get();
    return controller != nullptr ? &controller->play() : nullptr;
}

void PauseGame::Start() {
    if (LevelController* controller = level.get()) {
        if (SceneObject* root = controller->m_level.get()) {
            // The level's root is moved far away and stays active; StartGame brings it back to the
            // origin.
            root->SetLocalPosition({114514, 114514, 114514});
        }
    }
}

void PauseGame::Update() {
    if (const Play* play = ThePlay()) {
        const PlayPhase phase = play->phase();
        // Counting down is over: the panel goes as the play goes on.
        if ((shown_ == PlayPhase::CountingDown || shown_ == PlayPhase::Paused) &&
            (phase == PlayPhase::Resuming || phase == PlayPhase::Running)) {
            // Resuming already counts, so the panel starts to fade as the countdown ends, while
            // the play still waits for the scheduled moment of its resume.
            ContinueGame();
        }
        // Stored after the comparison above, so each resume starts the fade once.
        shown_ = phase;
    }
    // The desktop keys: Escape is the pause button pressed twice, Space continues from the panel
    // (a preview has keys of its own).
    if (Previewing()) {
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape) && IsStart && !IsPause) {
        // The first call arms the button and the second pauses. If a tap had armed it already, the
        // first pauses and the second returns at the check for a paused play.
        ClickPauseButton();
        ClickPauseButton();
    } else if (Input::GetKeyDown(KeyCode::Space) && IsStart && IsPause) {
        // The panel is still up during the countdown, so Space can get this far then too;
        // Play::Continue refuses it.
        if (ui::CanvasGroup* panel = pausePanel.get(); panel != nullptr && panel->object().activeSelf()) {
            ClickContinueButton();
        }
    }
}

void PauseGame::PrepareStartGame() {
    Ref<PauseGame> self(this);
    TimerManager::instance().RegisterOneShot(1, [self] {
        if (PauseGame* pause = self.get()) {
            if (Play* play = pause->ThePlay()) {
                // The clock is read when the timer fires. If the music is not ready by then,
                // StartDue only notes the time, and Play::MusicReady plans the start later.
                play->StartDue(AudioSettings::DspTime(), AudioSettings::SafeScheduleLead());
            }
        }
    });
}

void PauseGame::StartGame() {
    Ref<LevelController> controller = level;
    TimerManager::instance().RegisterOneShot(0.005f, [controller] {
        if (LevelController* c = controller.get()) {
            if (SceneObject* root = c->m_level.get()) {
                root->SetLocalPosition({0, 0, 0});
            }
        }
    });
    // The event goes out in this call, ahead of the timer that moves the level back.
    if (LevelController* c = level.get()) {
        EventCenter::Instance().EventTrigger<LevelController*>("StartGame", c);
    }
}

// The first tap opens a window of 0.25 s through ClickPause; a second tap inside it pauses. After
// the window closes, a tap counts as a first one again.
void PauseGame::ClickPauseButton() {
    // Already paused: the button neither arms nor pauses again.
    if (const Play* play = ThePlay(); play != nullptr && play->state().IsStart() && play->state().IsPause()) {
        return;
    }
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
    // A fade still running from an earlier tap would work against the new one on the same colour.
    _pauseRingTween.Kill();
    if (ui::Image* ring = pauseRing.get()) {
        _pauseRingTween = Tween::Color(*ring, {1, 1, 1, 1}, 0.25f).SetEase(TweenEase::OutSine);
    }
    while (true) {
        timer += Time::deltaTime();
        // The window closes on the first frame past 0.25 s: with frames of 0.1 s the timer reads
        // 0.1, 0.2, 0.3 and ends at the third.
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
    Play* play = ThePlay();
    // Only a running play pauses: a second pause would replay the sound and move the pause time.
    if (play == nullptr || !play->Pause(AudioSettings::DspTime(), AudioSettings::SafeScheduleLead())) {
        return;
    }
    Log::Info("Pause");
    shown_ = PlayPhase::Paused;
    if (clip) {
        AudioSource::PlayClipOnce(clip, 1.0f);
    }
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        panel->object().SetActive(true);
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 1, 0.25f);
    }
}

void PauseGame::ClickContinueButton() {
    Play* play = ThePlay();
    // One countdown at a time: a second would resume twice and leave the chart behind the music.
    if (play == nullptr || !play->Continue(AudioSettings::DspTime())) {
        return;
    }
    shown_ = PlayPhase::CountingDown;
    if (resumeTimer) {
        SceneObject& countdown = resumeTimer(nullptr);
        countdown.SetLocalPosition({0, 0, 0});
        countdown.SetLocalRotation(0);
        // This lifetime is not tied to the countdown kept by Play, so a change to one needs the
        // same change to the other.
        Destroy(countdown, 3);
    }
}

void PauseGame::ContinueGame() {
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 0, 0.25f);
        Ref<ui::CanvasGroup> group(panel);
        TimerManager::instance().RegisterOneShot(0.25f, [group] {
            // A new pause within the 0.25 s fade has shown the panel again, and hiding it then
            // would leave a paused play without its panel.
            if (ui::CanvasGroup* g = group.get(); g != nullptr && !IsPause) {
                g->object().SetActive(false);
            }
        });
    }
}

void PauseGame::ReStart() {
    if (const Play* play = ThePlay()) {
        StartPlayScene(play->request());
    }
}

void PauseGame::ClickBack() {
    if (gameUiAnim) {
        gameUiAnim("ExitLevel");
    }
    // The second leaves time for the exit animation. The callback captures nothing, so it does not
    // depend on this object still existing.
    TimerManager::instance().RegisterOneShot(1, [] { SceneManager::LoadSceneAsync("Menu"); });
}

void PauseGame::End() {
    if (gameUiAnim) {
        gameUiAnim("EndLevel");
    }
    if (LevelController* controller = level.get()) {
        if (SceneObject* root = controller->m_level.get()) {
            // What gets hidden is the grandparent of the level's root; with either ancestor absent
            // nothing is hidden.
            SceneObject* display = root->parent() != nullptr ? root->parent()->parent() : nullptr;
            if (display != nullptr) {
                display->SetActive(false);
            }
        }
    }
}

bool PauseGame::Previewing() const {
    const Play* play = ThePlay();
    return play != nullptr && play->request().preview;
}

void PauseGame::OnApplicationFocus(bool) {
    // A preview plays on while its chart is edited in another window.
    if (IsStart && !IsPause && !Application::isEditor() && !Previewing()) {
        Pause();
    }
}

// If the focus callback has already paused the play, IsPause holds and this one does nothing.
void PauseGame::OnApplicationPause(bool) {
    if (IsStart && !IsPause && !Application::isEditor() && !Previewing()) {
        Pause();
    }
}

} // namespace tovi

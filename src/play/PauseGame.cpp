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
#include "gameplay/LevelController.hpp"
#include "gameplay/ProgressControl.hpp"
#include "play/LevelInfo.hpp"

namespace tovi {
namespace {

// How far ahead a pause or a resume is scheduled: far enough that the mixer cannot have passed
// that point when the command reaches it.
double ScheduleLead() {
    return AudioSettings::SafeScheduleLead();
}

} // namespace

void PauseGame::Start() {
    IsPause = true;
    IsStart = false;
    if (LevelController* controller = LevelController::instance()) {
        if (SceneObject* level = controller->m_level.get()) {
            level->SetLocalPosition({114514, 114514, 114514});
        }
    }
}

void PauseGame::Update() {
    // The desktop keys: Escape is the pause button pressed twice, Space continues from the panel.
    if (Input::GetKeyDown(KeyCode::Escape) && IsStart && !IsPause) {
        ClickPauseButton();
        ClickPauseButton();
    } else if (Input::GetKeyDown(KeyCode::Space) && IsStart && IsPause) {
        if (ui::CanvasGroup* panel = pausePanel.get(); panel != nullptr && panel->object().activeSelf()) {
            ClickContinueButton();
        }
    }
}

void PauseGame::PrepareStartGame() {
    Ref<PauseGame> self(this);
    TimerManager::instance().RegisterOneShot(1, [self] {
        PauseGame* pause = self.get();
        if (pause == nullptr) {
            return;
        }
        const double offset = LevelController::musicOffset;
        if (offset >= 0) {
            pause->PlayMusic(offset);
            pause->StartGame();
        } else {
            pause->PlayMusic(1.0);
            const float wait = static_cast<float>(std::abs(offset)) + 1;
            TimerManager::instance().RegisterOneShot(wait, [self] {
                if (PauseGame* later = self.get()) {
                    later->StartGame();
                }
            });
        }
    });
}

double PauseGame::PlayMusic(double offset) {
    Log::Info("PlayMusic");
    musicStartDsp_ = AudioSettings::DspTime() + offset;
    if (LevelController* controller = LevelController::instance()) {
        controller->musicSource.PlayScheduled(musicStartDsp_);
    }
    return musicStartDsp_;
}

void PauseGame::StartGame() {
    LevelController* controller = LevelController::instance();
    Ref<LevelController> level(controller);
    TimerManager::instance().RegisterOneShot(0.005f, [level] {
        if (LevelController* c = level.get()) {
            if (SceneObject* root = c->m_level.get()) {
                root->SetLocalPosition({0, 0, 0});
            }
        }
    });
    if (controller != nullptr) {
        controller->EnableJudgelines(true);
        // Chart time 0 lies musicOffset before the music's start: exactly, whichever of the two
        // was delayed and whenever the timer's frame came.
        if (ProgressControl* clock = controller->progressControl.get()) {
            clock->StartAudioAt(musicStartDsp_ - LevelController::musicOffset);
        }
    }
    IsStart = true;
    IsPause = false;
    if (controller != nullptr) {
        EventCenter::Instance().EventTrigger<LevelController*>("StartGame", controller);
    }
}

void PauseGame::ClickPauseButton() {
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
    _pauseRingTween.Kill();
    if (ui::Image* ring = pauseRing.get()) {
        _pauseRingTween = Tween::Color(*ring, {1, 1, 1, 1}, 0.25f).SetEase(TweenEase::OutSine);
    }
    while (true) {
        timer += Time::deltaTime();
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
    if (!IsStart) {
        return;
    }
    Log::Info("Pause");
    const double at = AudioSettings::DspTime() + ScheduleLead();
    if (LevelController* controller = LevelController::instance()) {
        controller->musicSource.PauseScheduled(at);
        if (ProgressControl* clock = controller->progressControl.get()) {
            clock->PauseAudioAt(at);
        }
    }
    if (clip) {
        AudioSource::PlayClipOnce(clip, 1.0f);
    }
    IsPause = true;
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        panel->object().SetActive(true);
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 1, 0.25f);
    }
}

void PauseGame::ClickContinueButton() {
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
    resumeDsp_ = AudioSettings::DspTime() + ScheduleLead();
    ContinueGame();
    ResumeAudio();
}

void PauseGame::ContinueGame() {
    if (LevelController* controller = LevelController::instance()) {
        if (ProgressControl* clock = controller->progressControl.get()) {
            clock->ResumeAudioAt(resumeDsp_);
        }
    }
    IsPause = false;
    if (ui::CanvasGroup* panel = pausePanel.get()) {
        Tween::Member(*panel, &ui::CanvasGroup::alpha, 0, 0.25f);
        Ref<ui::CanvasGroup> group(panel);
        TimerManager::instance().RegisterOneShot(0.25f, [group] {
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
    if (LevelInfo::currentInfo) {
        LevelInfo::currentInfo->Restart();
    }
}

void PauseGame::ClickBack() {
    if (gameUiAnim) {
        gameUiAnim("ExitLevel");
    }
    TimerManager::instance().RegisterOneShot(1, [] { SceneManager::LoadSceneAsync("Menu"); });
}

void PauseGame::End() {
    if (gameUiAnim) {
        gameUiAnim("EndLevel");
    }
    if (LevelController* controller = LevelController::instance()) {
        if (SceneObject* level = controller->m_level.get()) {
            SceneObject* display = level->parent() != nullptr ? level->parent()->parent() : nullptr;
            if (display != nullptr) {
                display->SetActive(false);
            }
        }
    }
}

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

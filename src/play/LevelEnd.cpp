// How a play ends, as the scene shows it: the music is over, or hyper mode ran out of health and
// everything breaks loose; either way the play's outcome goes to the result screen a few seconds
// later.
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Tween.hpp"
#include "framework/TimerManager.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"
#include "play/PlayOutcome.hpp"

namespace tovi {

// Loaded additively, so the play scene is not unloaded by this.
void LevelController::HandResults() {
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive,
                                 FinishedPlay{play_->request(), play_->Outcome()});
}

void LevelController::BreakApart() {
    // The flag is set at the end of the first call, so a second one cannot queue another result
    // screen.
    if (missOverload) {
        return;
    }
    if (HealthBarManager* bar = HealthBarManager::instance()) {
        const std::vector<SceneObject*> shown =
            shownNotesAsObjects ? shownNotesAsObjects() : std::vector<SceneObject*>();
        bar->HPZero(judgelines, shown);
    }
    if (ui::Image* dim = backgroundDim.get()) {
        Tween::Color(*dim, {0, 0, 0, 0}, 3).SetEase(TweenEase::OutQuad);
    }
    // The timers and the tween may outlast the controller, so they hold a Ref and do nothing once
    // it is gone.
    Ref<LevelController> self(this);
    TimerManager::instance().RegisterOneShot(3, [self] {
        if (LevelController* controller = self.get()) {
            if (PauseGame* pause = controller->pauseManager.get()) {
                pause->End();
            }
        }
    });
    // Comes a second after the 3-second dim fade and pitch slide have finished and the pause
    // manager has been ended.
    TimerManager::instance().RegisterOneShot(4, [self] {
        if (LevelController* controller = self.get()) {
            controller->HandResults();
        }
    });
    Tween::To<float>(musicSource.Pitch(), 0.5f, 3, [self](const float& pitch) {
        if (LevelController* controller = self.get()) {
            controller->musicSource.SetPitch(pitch);
        }
    }).SetTarget(*this);
    missOverload = true;
}

// Unlike BreakApart, this ends the pause manager at once, and only the result waits. Each call
// queues a result, so it must be called once per play.
void LevelController::EndLevel() {
    if (ui::Image* dim = backgroundDim.get()) {
        Tween::Color(*dim, {0, 0, 0, 0}, 0.8f).SetEase(TweenEase::OutQuad);
    }
    Ref<LevelController> self(this);
    TimerManager::instance().RegisterOneShot(3, [self] {
        if (LevelController* controller = self.get()) {
            controller->HandResults();
        }
    });
    if (PauseGame* pause = pauseManager.get()) {
        pause->End();
    }
}

} // namespace tovi

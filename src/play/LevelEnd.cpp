// How a play ends: the music is over, or hyper mode ran out of health and everything breaks
// loose; either way the score goes to the result screen a few seconds later.
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Tween.hpp"
#include "framework/TimerManager.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PracticeOptions.hpp"

namespace tovi {

void LevelController::HandResults() {
    OverUI::NewScore = CalculateScore();
    OverUI::MAXCombo = field_.state().maxCombo;
    const std::span<const float> offsets = field_.state().hitOffsets.values();
    OverUI::HitOffsetsMs.assign(offsets.begin(), offsets.end());
    SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Additive);
}

// Looked at every frame, also while paused: once the Bads and Misses reach the limit, the play
// fails (once); the frame's play stops there from then on.
bool LevelController::CheckHyperFailure() {
    const GradeCounts& counts = field_.state().counts;
    if (!HealthBarManager::isEnabled || counts.bad + counts.miss < HealthBarManager::maxMissAndBad) {
        return false;
    }
    if (missOverload) {
        return true;
    }
    if (HealthBarManager* bar = HealthBarManager::instance()) {
        const std::vector<SceneObject*> shown =
            shownNotesAsObjects ? shownNotesAsObjects() : std::vector<SceneObject*>();
        bar->HPZero(judgelines, shown);
    }
    field_.state().phase = PlayPhase::Failed;
    if (ui::Image* dim = backgroundDim.get()) {
        Tween::Color(*dim, {0, 0, 0, 0}, 3).SetEase(TweenEase::OutQuad);
    }
    Ref<LevelController> self(this);
    TimerManager::instance().RegisterOneShot(3, [self] {
        if (LevelController* controller = self.get()) {
            if (PauseGame* pause = controller->pauseManager.get()) {
                pause->End();
            }
        }
    });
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
    return true;
}

void LevelController::CheckLevelEnd() {
    const double now = field_.state().nowTime;
    if (practiceEnd ? !(now > *practiceEnd) : !(now + 0.1 > musicLength)) {
        return;
    }
    if (practiceEnd && RepeatPractice()) {
        return;
    }
    if (ui::Image* dim = backgroundDim.get()) {
        Tween::Color(*dim, {0, 0, 0, 0}, 0.8f).SetEase(TweenEase::OutQuad);
    }
    Ref<LevelController> self(this);
    TimerManager::instance().RegisterOneShot(3, [self] {
        if (LevelController* controller = self.get()) {
            controller->HandResults();
        }
    });
    field_.state().phase = PlayPhase::Ended;
    if (PauseGame* pause = pauseManager.get()) {
        pause->End();
    }
}

// The end of a practice pass: with passes left, the section starts over at once.
bool LevelController::RepeatPractice() {
    const PracticeOptions* practice = Practice::current ? &*Practice::current : nullptr;
    if (practice == nullptr) {
        return false;
    }
    ++Practice::passesDone;
    if (practice->loops != 0 && Practice::passesDone >= practice->loops) {
        // The result follows; a retry from it plays every pass again.
        Practice::passesDone = 0;
        return false;
    }
    field_.state().phase = PlayPhase::Ended;
    musicSource.Stop();
    if (LevelInfo::currentInfo) {
        LevelInfo::currentInfo->Restart();
    }
    return true;
}

} // namespace tovi

#include "gameplay/AutoPlay.hpp"

#include "chart/TimingUtils.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/prefs/Prefs.hpp"
#include "gameplay/Hold.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LevelController.hpp"

namespace tovi {

void AutoPlay::OnCreate() {
    isAuto = Prefs::GetInt("AutoPlay", 0) == 1;
    autoHolders.clear();
    autoHolders.reserve(256);
}

void AutoPlay::Update() {
    if (!isAuto) {
        return;
    }
    LevelController* controller = LevelController::instance();
    if (controller == nullptr) {
        return;
    }
    const double now = LevelController::nowTime;
    const auto order = controller->schedule().byTime();
    // Every note whose time has passed is seen once: notes keep their times, so the walk in
    // time order reaches each present one on the first frame after its time.
    while (cursor_ < order.size()) {
        const int index = order[cursor_];
        Ref<Note>& entry = controller->notes[static_cast<size_t>(index)];
        Note* note = entry.get();
        if (note != nullptr && !(note->noteData.time < now)) {
            break;
        }
        ++cursor_;
        if (note == nullptr || note->noteData.isFake) {
            continue;
        }
        if (auto* hold = dynamic_cast<Hold*>(note)) {
            autoHolders.emplace_back().Take(*hold);
            entry = nullptr;
            continue;
        }
        note->Hit(Note::HitACC::Perfect, 0);
    }
    std::erase_if(autoHolders, [](AutoHolder& holder) { return holder.Update(); });
}

void AutoPlay::AutoHolder::Take(Hold& taken) {
    hold = Ref<Hold>(taken);
    taken.SetEnabled(false);
    holdEffectTimer = 0;
    played = false;
}

bool AutoPlay::AutoHolder::Update() {
    Hold* h = hold.get();
    if (h == nullptr) {
        return true;
    }
    const double now = LevelController::nowTime;
    const double time = h->noteData.time;
    if (time > now) {
        h->SetHoldPosition();
        h->UpdateHoldSize();
        return false;
    }
    if (!played) {
        if (HitEffectManager* effects = HitEffectManager::instance()) {
            effects->PlayHitSoundById(1);
        }
        h->OnHold(Note::HitACC::Perfect);
        played = true;
    }
    h->UpdateHoldSize();
    if (SpriteRenderer* head = h->holdHead.get(); head != nullptr && head->object().activeSelf()) {
        head->object().SetActive(false);
    }
    h->object().SetLocalPosition({h->noteData.positionX * Utils::ScreenDelta(), 0, 0});
    holdEffectTimer += Time::deltaTime();
    if (holdEffectTimer > h->HalfBeat()) {
        h->OnHold(Note::HitACC::Perfect);
        holdEffectTimer = 0;
    }
    if (now - time > h->noteData.holdTime) {
        h->Hit(Note::HitACC::Perfect, 0);
        return true;
    }
    return false;
}

} // namespace tovi

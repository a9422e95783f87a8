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
    autoHolders.reserve(64);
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
            AutoHolder& holder = hold->object().AddComponent<AutoHolder>();
            autoHolders.push_back(Ref<AutoHolder>(holder));
            entry = nullptr;
            continue;
        }
        note->Hit(Note::HitACC::Perfect, 0);
    }
}

void AutoPlay::AutoHolder::Awake() {
    const AutoPlay* autoPlay = AutoPlay::instance();
    if (autoPlay == nullptr || !autoPlay->isAuto) {
        return;
    }
    Hold* own = object().GetComponent<Hold>();
    hold = Ref<Hold>(own);
    if (own != nullptr) {
        own->SetEnabled(false);
    }
    holdEffectTimer = 0;
    played = false;
}

void AutoPlay::AutoHolder::Update() {
    const AutoPlay* autoPlay = AutoPlay::instance();
    Hold* h = hold.get();
    if (autoPlay == nullptr || !autoPlay->isAuto || h == nullptr) {
        return;
    }
    const double now = LevelController::nowTime;
    const double time = h->noteData.time;
    if (time > now) {
        h->SetHoldPosition();
        h->UpdateHoldSize();
        return;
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
        std::erase_if(autoHolders, [this](const Ref<AutoHolder>& r) { return !r || r.Is(this); });
    }
}

} // namespace tovi

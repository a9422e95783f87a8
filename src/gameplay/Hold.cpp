#include "gameplay/Hold.hpp"

#include "chart/TimingUtils.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LevelController.hpp"
#include "play/PauseGame.hpp"

namespace tovi {

void Hold::OnNoteStart() {
    isHolding = false;
    isJudged = false;
    type = NoteType::Hold;
    holdFirstHit = HitACC::Miss;
    missedNote = false;
}

void Hold::Initialize() {
    Note::Initialize();
    object().SetLocalScale({NoteScale() * noteData.size, 1, 1});
}

void Hold::SetNoteHighLight() {
    if (!HLNote(noteData.time)) {
        return;
    }
    const std::pair<const Ref<SpriteRenderer>*, const std::shared_ptr<const Sprite>*> parts[] = {
        {&holdBody, &HighlightBody}, {&holdHead, &HighlightHead}, {&holdEnd, &HighlightEnd}};
    for (const auto& [renderer, sprite] : parts) {
        if (SpriteRenderer* r = renderer->get(); r != nullptr && *sprite) {
            r->sprite = *sprite;
        }
    }
}

bool Hold::InJudgeTime(double time) {
    return judgement::InJudgeTime(LevelController::nowTime - time);
}

float Hold::HalfBeat() const {
    const JudgementLine* line = judgeline.get();
    return line != nullptr ? 60 / line->nowBpm * 0.5f : 0;
}

float Hold::GetHoldSize(double now, double start, double end) {
    JudgementLine* line = judgeline.get();
    return line != nullptr ? line->HoldArea(now, start, end) : 0.0f;
}

void Hold::UpdateHoldSize() {
    const double now = LevelController::nowTime;
    const float len = GetHoldSize(now, noteData.time, noteData.time + noteData.holdTime) * noteData.speed *
                      0.5f / Utils::HoldLengthFactor();
    const bool visible = len > 0 && noteData.time + noteData.holdTime - now < noteData.visibleTime;
    for (const Ref<SpriteRenderer>* part : {&holdHead, &holdBody, &holdEnd}) {
        if (SpriteRenderer* r = part->get(); r != nullptr && r->enabled() != visible) {
            r->SetEnabled(visible);
        }
    }
    if (len == 0) {
        return;
    }
    if (SpriteRenderer* head = holdHead.get()) {
        head->object().SetLocalScale({0.9f, 0.22f, 0.9f});
    }
    if (SpriteRenderer* end = holdEnd.get()) {
        end->object().SetLocalScale({0.9f, 0.22f, 0.9f});
        end->object().SetLocalPosition({0, len, 0});
    }
    if (SpriteRenderer* body = holdBody.get()) {
        body->object().SetLocalScale({0.9f, len / 19 * 0.844f, 0.9f});
    }
    object().SetLocalScale({NoteScale() * noteData.size * 0.9f, 1, 1});
}

void Hold::SetDirection() {
    object().SetLocalRotation(direction == Direction::Below ? -180.0f : 0.0f);
}

void Hold::SetHoldPosition() {
    JudgementLine* line = judgeline.get();
    if (line != nullptr && line->GetSpeedDistance(noteData.time) >= 0) {
        object().SetLocalPosition({noteData.positionX * Utils::ScreenDelta(), CalculateNotePosY(), 0});
    }
}

void Hold::UpdateHoldJudge() {
    const double now = LevelController::nowTime;
    const double time = noteData.time;
    if (noteData.isFake) {
        if (time + noteData.holdTime - now < 0) {
            RemoveNearJudgeNotes();
            Destroy(object());
        }
        return;
    }
    if (InJudgeTime(time) && !isJudged) {
        AddToNearJudgeNotes();
    }
    if (time < now - judgement::kMissLate && !isHolding) {
        MissHold();
    }
    if (!(time < now)) {
        return;
    }
    if (SpriteRenderer* head = holdHead.get(); head != nullptr && head->object().activeSelf()) {
        head->object().SetActive(false);
    }
    object().SetLocalPosition({noteData.positionX * Utils::ScreenDelta(), 0, 0});
    holdEffectTimer += Time::deltaTime();
    if (isHolding && holdEffectTimer > HalfBeat() && !missHold) {
        OnHold(holdFirstHit);
        holdEffectTimer = 0;
    }
    JudgementLine* line = judgeline.get();
    const bool fingerOver = line != nullptr && line->HasPointX(object().localPosition().x);
    if (!fingerOver && !PauseGame::IsPause) {
        // Letting go is allowed in the first 0.15 s after the head and in the last 0.18 s.
        if (now - time <= noteData.holdTime - judgement::kMissLate &&
            now - judgement::kHoldReleaseGrace > time) {
            MissHold();
        }
    }
    if (now - time > noteData.holdTime) {
        Hit(holdFirstHit, hitOffset);
    }
}

void Hold::Update() {
    UpdateHoldSize();
    SetDirection();
    UpdateHoldJudge();
    if (!object().IsDestroying()) {
        SetHoldPosition();
    }
}

void Hold::HitNote(Finger&) {
    if (noteData.isFake || isJudged) {
        return;
    }
    RemoveNearJudgeNotes();
    OnClick();
    isJudged = true;
}

void Hold::OnClick() {
    if (noteData.isFake || missHold) {
        return;
    }
    holdFirstHit = JudgeClick();
    isJudged = true;
    RemoveNearJudgeNotes();
    OnHold(holdFirstHit);
    if (HitEffectManager* effects = HitEffectManager::instance()) {
        effects->PlayHitSoundById(1);
    }
    isHolding = true;
}

Note::HitACC Hold::JudgeClick() {
    const double d = LevelController::nowTime - noteData.time;
    hitOffset = static_cast<float>(d);
    return judgement::JudgeHoldClick(d);
}

void Hold::OnHold(HitACC acc) {
    if (noteData.isFake) {
        return;
    }
    if (HitEffectManager* effects = HitEffectManager::instance()) {
        JudgementLine* line = judgeline.get();
        effects->ShowEffect(acc, object().position(), line != nullptr ? &line->object() : nullptr, 0,
                            NoteType::Hold);
    }
}

void Hold::MissHold() {
    if (noteData.isFake) {
        return;
    }
    if (!missedNote) {
        MissNote();
        missedNote = true;
    }
    for (const Ref<SpriteRenderer>* part : {&holdBody, &holdEnd}) {
        if (SpriteRenderer* r = part->get()) {
            r->color = {1, 1, 1, 0.4f};
        }
    }
    holdFirstHit = HitACC::Miss;
    isJudged = true;
    isHolding = false;
    missHold = true;
}

} // namespace tovi

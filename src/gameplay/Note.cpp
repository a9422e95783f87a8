#include "gameplay/Note.hpp"

#include "chart/TimingUtils.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/Error.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LevelController.hpp"

#include <charconv>
#include <cmath>

namespace tovi {
namespace {

// A note that is not graded as it should be: a fault of the program, never of the chart.
class JudgementError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "JudgementError"; }
};

std::string TimeText(double time) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, time).ptr;
    return std::string(digits, end);
}

} // namespace

double Note::Offset() const {
    return LevelController::nowTime - noteData.time;
}

float Note::NoteScale() {
    return LevelController::noteSize + LevelController::NoteSizeOffset();
}

void Note::Awake() {
    Initialize();
}

void Note::Start() {
    Initialize();
}

void Note::Initialize() {
    isRegistered = false;
    std::string name = (noteData.isFake ? "FakeNote - " : "Note - ") + TimeText(noteData.time);
    if (object().name() != name) {
        object().SetName(std::move(name));
    }
    if (SpriteRenderer* renderer = thisRenderer.get()) {
        renderer->color = {1, 1, 1, noteData.alpha};
    }
    const float scale = NoteScale();
    object().SetLocalScale({scale * noteData.size, scale, 1});
    object().SetLocalRotation(0);
    OnNoteStart();
}

void Note::SetNoteHighLight() {
    if (HLNote(noteData.time) && HighLight) {
        if (SpriteRenderer* renderer = thisRenderer.get()) {
            renderer->sprite = HighLight;
        }
    }
}

bool Note::HLNote(double time) {
    LevelController* controller = LevelController::instance();
    return controller != nullptr && controller->NotesNear(time, judgement::kHighlightWindow) > 1;
}

float Note::CalculateDistance() {
    JudgementLine* line = judgeline.get();
    return line != nullptr ? noteData.speed * line->GetSpeedDistance(noteData.time) : 0.0f;
}

float Note::CalculateNotePosY() {
    const float distance = CalculateDistance();
    return direction == Direction::Above ? noteData.yOffset + distance : noteData.yOffset - distance;
}

void Note::SetNotePosition() {
    object().SetLocalPosition({noteData.positionX * Utils::ScreenDelta(), CalculateNotePosY(), 0});
    const float scale = NoteScale();
    object().SetLocalScale({scale * noteData.size, scale, 1});
}

void Note::SetNoteVisible() {
    if (SpriteRenderer* renderer = thisRenderer.get()) {
        const bool visible =
            noteData.time + noteData.holdTime - LevelController::nowTime < noteData.visibleTime;
        if (renderer->enabled() != visible) {
            renderer->SetEnabled(visible);
        }
    }
}

void Note::ChangeToMissColor() {
    SpriteRenderer* renderer = thisRenderer.get();
    if (renderer == nullptr) {
        return;
    }
    if (noteData.isFake) {
        renderer->color = {1, 1, 1, 0};
        return;
    }
    const auto late = static_cast<float>(noteData.time - LevelController::nowTime);
    renderer->color = {1, 1, 1, std::max(0.0f, noteData.alpha + late / 0.18f)};
}

void Note::UpdateNoteMiss() {
    const double lateBy = noteData.time - LevelController::nowTime;
    if (!(lateBy < 0)) {
        return;
    }
    ChangeToMissColor();
    if (noteData.isFake) {
        RemoveNearJudgeNotes();
        Destroy(object());
        return;
    }
    if (judgement::MissedLate(lateBy)) {
        MissNote();
        Hit(HitACC::Miss, static_cast<float>(judgement::kMissLate));
    }
}

void Note::Update() {
    SetNotePosition();
    SetNoteVisible();
    UpdateNoteMiss();
    if (!judged_ && !object().IsDestroying()) {
        OnNoteUpdate();
    }
}

bool Note::RightInput(const Finger&) {
    return false;
}

void Note::HitNote(Finger&) {
    if (!noteData.isFake) {
        RemoveNearJudgeNotes();
    }
}

void Note::AddToNearJudgeNotes() {
    if (noteData.isFake || isRegistered) {
        return;
    }
    if (JudgementLine* line = judgeline.get()) {
        line->nearJudgeNotes.push_back(Ref<Note>(this));
        isRegistered = true;
    }
}

void Note::RemoveNearJudgeNotes() {
    if (!isRegistered) {
        return;
    }
    if (JudgementLine* line = judgeline.get()) {
        auto& list = line->nearJudgeNotes;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->Is(this)) {
                list.erase(it);
                break;
            }
        }
    }
    isRegistered = false;
}

void Note::MissNote() {
    RemoveNearJudgeNotes();
    if (LevelController* controller = LevelController::instance()) {
        controller->FCAPState = LevelController::FCAP::None;
        controller->combo = 0;
    }
}

void Note::Hit(HitACC acc, float offset) {
    if (noteData.isFake || judged_) {
        return;
    }
    RemoveNearJudgeNotes();
    LevelController* controller = LevelController::instance();
    HitEffectManager* effects = HitEffectManager::instance();
    JudgementLine* line = judgeline.get();
    switch (acc) {
    case HitACC::Perfect:
    case HitACC::Good: {
        judged_ = true;
        if (controller != nullptr) {
            controller->AddScore(acc, offset);
        }
        const Vector3 local = object().localPosition();
        object().SetLocalPosition({local.x, 0, 0});
        if (effects != nullptr) {
            effects->ShowEffect(acc, object().position(), line != nullptr ? &line->object() : nullptr,
                                noteSoundID, type);
        }
        Destroy(object());
        return;
    }
    case HitACC::Bad:
        judged_ = true;
        if (controller != nullptr) {
            controller->AddScore(acc, offset);
        }
        if (effects != nullptr) {
            effects->ShowEffect(acc, object().position(), line != nullptr ? &line->object() : nullptr,
                                noteSoundID, type);
        }
        Destroy(object());
        return;
    case HitACC::Miss:
        judged_ = true;
        if (controller != nullptr) {
            controller->AddScore(acc, offset);
        }
        Destroy(object());
        return;
    }
    throw JudgementError("This note \"" + object().name() + "\" not judged!!! Check logic!");
}

} // namespace tovi

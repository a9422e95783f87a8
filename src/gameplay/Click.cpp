#include "gameplay/Click.hpp"

#include "engine/SceneObject.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LevelController.hpp"
#include "play/PauseGame.hpp"

namespace tovi {

void Click::UpdateJudgeNote() {
    if (judgement::ClickOpen(Offset(), noteData.time - LevelController::nowTime)) {
        AddToNearJudgeNotes();
    }
}

void Click::HitNote(Finger&) {
    RemoveNearJudgeNotes();
    const HitACC grade = JudgeNote();
    Hit(grade, static_cast<float>(Offset()));
}

void Drag::OnNoteUpdate() {
    if (PauseGame::IsPause) {
        return;
    }
    if (draged) {
        if (LevelController::nowTime - noteData.time > 0) {
            Hit(HitACC::Perfect, 0);
        }
        return;
    }
    JudgementLine* line = judgeline.get();
    if (line != nullptr && judgement::DragCatches(Offset()) && line->HasPointX(object().localPosition().x)) {
        draged = true;
    }
}

void Flick::OnNoteUpdate() {
    if (PauseGame::IsPause) {
        return;
    }
    if (isFlicked && noteData.time < LevelController::nowTime) {
        Hit(HitACC::Perfect, 0);
    }
    UpdateJudgeNote();
}

void Flick::UpdateJudgeNote() {
    if (!isFlicked && judgement::FlickOpen(Offset(), noteData.time - LevelController::nowTime)) {
        AddToNearJudgeNotes();
    }
}

void Flick::HitNote(Finger& finger) {
    if (noteData.isFake) {
        return;
    }
    RemoveNearJudgeNotes();
    isFlicked = true;
    finger.ClearOldPoss();
    finger.isNewFlick = false;
}

} // namespace tovi

#include "gameplay/JudgeControl.hpp"

#include "engine/Input.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TransformUtils.hpp"
#include "gameplay/AutoPlay.hpp"
#include "gameplay/JudgementLine.hpp"
#include "gameplay/LevelController.hpp"
#include "gameplay/Note.hpp"
#include "play/PauseGame.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

bool AutoPlayOn() {
    const AutoPlay* autoPlay = AutoPlay::instance();
    return autoPlay != nullptr && autoPlay->isAuto;
}

} // namespace

void JudgeControl::Update() {
    if (AutoPlayOn()) {
        return;
    }
    UpdateTouchInput();
    if (!PauseGame::IsPause) {
        UpdateJudge();
    }
}

void JudgeControl::UpdateTouchInput() {
    numOfFingers = std::min(Input::touchCount(), kFingers);
    for (int i = 0; i < numOfFingers; ++i) {
        const Touch& touch = Input::GetTouch(i);
        Finger& finger = fingers[static_cast<size_t>(i)];
        finger.phase = touch.phase;
        finger.newPosition = touch.position;
        finger.index = i;
        finger.CheckInput();
    }
}

void JudgeControl::UpdateJudge() {
    if (AutoPlayOn()) {
        return;
    }
    LevelController* controller = LevelController::instance();
    if (controller == nullptr) {
        return;
    }
    const auto& lines = controller->judgelines;
    for (const Ref<JudgementLine>& ref : lines) {
        JudgementLine* line = ref.get();
        if (line == nullptr) {
            continue;
        }
        for (int j = 0; j < numOfFingers; ++j) {
            const Vector3 world = fingers[static_cast<size_t>(j)].worldPosition;
            line->positionX[static_cast<size_t>(j)] =
                TransformUtils::GetLocalPosition({world.x, world.y, 0}, line->object()).x;
        }
    }
    for (int i = 0; i < numOfFingers; ++i) {
        Finger& finger = fingers[static_cast<size_t>(i)];
        notesInJudge.clear();
        double earliest = 0;
        for (const Ref<JudgementLine>& ref : lines) {
            JudgementLine* line = ref.get();
            if (line == nullptr) {
                continue;
            }
            if (Note* note = line->GetNearestNote(finger)) {
                if (notesInJudge.empty() || note->noteData.time < earliest) {
                    earliest = note->noteData.time;
                }
                notesInJudge.push_back(note);
            }
        }
        if (!finger.isFirstClick() || notesInJudge.empty()) {
            continue;
        }
        if (notesInJudge.size() == 1) {
            notesInJudge.front()->HitNote(finger);
            continue;
        }
        // A chord: every note within 0.03 s of the earliest, on its own line.
        for (Note* note : notesInJudge) {
            if (std::abs(static_cast<float>(note->noteData.time - earliest)) < judgement::kChordWindow) {
                note->HitNote(finger);
            }
        }
    }
}

} // namespace tovi

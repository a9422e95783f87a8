#include "app/DebugOverlay.hpp"

#include "effects/MyDebugger.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TextMesh.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"

namespace tovi {

MyDebugger& AddDebugOverlay(bool enabled) {
    MyDebugger::isEnabled = enabled;
    // Persistent already, so that the first scene load does not take it before its first frame.
    SceneObject& object = SceneObject::Create("MyDebugger");
    object.MarkPersistent();
    auto& debugger = object.AddComponent<MyDebugger>();
    debugger.restartLevel = [] {
        if (const LevelController* controller = LevelController::instance()) {
            LevelInfo::Restart(controller->play().request());
        }
    };
    debugger.flipLineNumbers = [] {
        const LevelController* controller = LevelController::instance();
        if (controller == nullptr) {
            return;
        }
        for (const Ref<JudgementLine>& line : controller->judgelines) {
            if (const JudgementLine* live = line.get()) {
                if (TextMesh* number = live->lineNumShow.get()) {
                    number->object().SetActive(!number->object().activeSelf());
                }
            }
        }
    };
    return debugger;
}

} // namespace tovi

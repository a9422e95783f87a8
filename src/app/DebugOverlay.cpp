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
        if (LevelController* controller = LevelController::instance()) {
            controller->ShowLineNumbers(!controller->showLineNumbers);
        }
    };
    return debugger;
}

} // namespace tovi

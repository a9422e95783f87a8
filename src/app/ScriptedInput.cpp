#include "app/ScriptedInput.hpp"

#include "engine/Camera.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <limits>

namespace tovi {
namespace {

TouchPhase ToPhase(ScriptPhase phase) {
    switch (phase) {
    case ScriptPhase::Began:
        return TouchPhase::Began;
    case ScriptPhase::Moved:
        return TouchPhase::Moved;
    case ScriptPhase::Stationary:
        return TouchPhase::Stationary;
    case ScriptPhase::Ended:
        return TouchPhase::Ended;
    case ScriptPhase::Cancelled:
        return TouchPhase::Canceled;
    }
    return TouchPhase::Canceled;
}

// The game time this frame will have: the clock's next step on the DSP time the audio device
// has just reached (the device mixes before the frame's input is taken). Until the play scene
// is up there is none: the clock still reads where an earlier play left it.
double FrameGameTime() {
    const LevelController* controller = LevelController::instance();
    if (controller == nullptr) {
        return -std::numeric_limits<double>::infinity();
    }
    if (PauseGame::IsPause || !PauseGame::IsStart) {
        return LevelController::nowTime;
    }
    return controller->field().progressControl().Peek(AudioSettings::DspTime());
}

} // namespace

void AddScriptedInput(TouchScript& script, InputFrame& input) {
    const Camera* camera = Camera::main();
    if (camera == nullptr) {
        return;
    }
    const double now = FrameGameTime();
    for (const ScriptedTouch& touch : script.Frame(now)) {
        const Vector3 pixel = camera->WorldToScreenPoint({touch.x, touch.y, 0});
        input.AddTouch({touch.slot, ToPhase(touch.phase), {pixel.x, pixel.y}, {}, touch.flick});
    }
    for (const KeyCode key : script.HeldKeys(now)) {
        input.SetKey(key, true);
    }
}

bool PlayIsRunning() {
    return LevelController::instance() != nullptr && PauseGame::IsStart && !PauseGame::IsPause;
}

} // namespace tovi

#include "app/ScriptedInput.hpp"

#include "engine/Camera.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <limits>

namespace tovi {
namespace {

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
    const LevelController* controller = LevelController::instance();
    if (camera == nullptr || controller == nullptr) {
        return;
    }
    // Each entry is given the event time that the play maps back onto its own game time.
    const double now = FrameGameTime();
    const double rate = controller->field().progressControl().rate();
    for (const PlayInputEvent& e : script.Due(now)) {
        InputEvent event;
        event.time = input.eventTime - (now - e.time) / rate;
        event.phase = e.phase;
        if (e.source == PlayInputEvent::Source::Key) {
            event.kind = InputEvent::Kind::Key;
            event.key = static_cast<KeyCode>(e.id);
        } else {
            event.kind = InputEvent::Kind::Touch;
            event.fingerId = e.id;
            event.pressFlick = e.pressFlick;
            const Vector3 pixel = camera->WorldToScreenPoint(e.world);
            event.position = {pixel.x, pixel.y};
        }
        input.events.push_back(event);
    }
    for (const KeyCode key : script.HeldKeys()) {
        input.SetKey(key, true);
    }
}

bool PlayIsRunning() {
    return LevelController::instance() != nullptr && PauseGame::IsStart && !PauseGame::IsPause;
}

} // namespace tovi

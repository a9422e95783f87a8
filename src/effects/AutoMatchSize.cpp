/*
 * Awake looks up the canvas and Update rewrites its match weight from the current screen size, so
 * a resize takes effect at the next update.
 */
#include "effects/AutoMatchSize.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/ui/Canvas.hpp"

namespace tovi {

void AutoMatchSize::Awake() {
    canvasScaler = object().GetComponent<ui::Canvas>();
}

void AutoMatchSize::Update() {
    result = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    if (ui::Canvas* canvas = canvasScaler.get()) {
        canvas->matchWidthOrHeight = result > 1.8f ? index1 : index2;
    }
}

} // namespace tovi

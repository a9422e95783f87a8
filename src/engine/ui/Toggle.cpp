/*
 * Holds an on/off value, mirrors it in an optional graphic and tells listeners only of changes.
 */
#include "engine/ui/Toggle.hpp"

namespace tovi::ui {

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    if (Graphic* mark = graphic.get()) {
        mark->SetEnabled(on);
    }
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

} // namespace tovi::ui

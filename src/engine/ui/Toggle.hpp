// A check box: a click flips isOn; the check mark graphic is shown while it is on.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace tovi::ui {

class Toggle final : public Selectable {
public:
    UIEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Runs onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick() override { SetIsOn(!isOn_); }

private:
    bool isOn_{false};
};

} // namespace tovi::ui

// A push button: a click runs onClick.
#pragma once

#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace tovi::ui {

class Button final : public Selectable {
public:
    UIEvent<> onClick;

    void OnPointerClick() override { onClick.Invoke(); }
};

} // namespace tovi::ui

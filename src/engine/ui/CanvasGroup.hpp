// Opacity and interaction switch for a UI object and everything under it.
#pragma once

#include "engine/Component.hpp"

namespace tovi::ui {

class CanvasGroup final : public Component {
public:
    float alpha{1};
    bool interactable{true};
    // False: nothing in the group takes pointer presses.
    bool blocksRaycasts{true};
};

} // namespace tovi::ui

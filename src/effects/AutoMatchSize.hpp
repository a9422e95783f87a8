// Switches the canvas on its object between two width/height match weights by the screen's
// shape: index1 on screens wider than 1.8 : 1, index2 on the others.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"

namespace tovi {
namespace ui {
class Canvas;
}

class AutoMatchSize final : public Behaviour {
public:
    Ref<ui::Canvas> canvasScaler;
    float index1{1};
    float index2{0};
    // The last screen aspect ratio seen.
    float result{0};

    void Awake() override;
    void Update() override;
};

} // namespace tovi

// A short fade from black as a scene opens after another: a top canvas of its own that clears
// over a quarter second and then switches itself off. It takes no presses.
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"

namespace tovi {

class SceneFade final : public Behaviour {
public:
    Ref<ui::Image> cover;

    // Adds the fade to the scene being built, unless it is the run's first.
    static void Add();

    void Update() override;

private:
    float elapsed_{0};
};

} // namespace tovi

// Keeps a picture's frame clear while it has no picture, so what lies under it shows instead of
// a blank white box; what stands in for it is shown only then (a full-screen stand-in under a
// picture would cost a fill of the screen every frame for nothing).
#pragma once

#include "engine/Component.hpp"
#include "engine/ui/Graphic.hpp"

namespace tovi {

class HiddenWithoutPicture final : public Behaviour {
public:
    Ref<ui::Image> standIn;

    void Update() override;
};

} // namespace tovi

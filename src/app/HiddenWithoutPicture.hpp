// Keeps a picture's frame clear while it has no picture, so what lies under it shows instead of
// a blank white box.
#pragma once

#include "engine/Component.hpp"

namespace tovi {

class HiddenWithoutPicture final : public Behaviour {
public:
    void Update() override;
};

} // namespace tovi

// Marks the dim layer over the background; the scene finds it by this component.
#pragma once

#include "engine/Component.hpp"

namespace tovi {

class BackGroundDim final : public Component {};

} // namespace tovi

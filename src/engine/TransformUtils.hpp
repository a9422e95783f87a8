// Transform arithmetic the play scene shares.
#pragma once

#include "engine/Vector.hpp"

namespace tovi {

class SceneObject;

class TransformUtils {
public:
    // The world point in the local frame of parent (the inverse of its position, rotation and
    // scale), so a touch can be measured along and across a judgement line.
    static Vector3 GetLocalPosition(Vector3 worldPosition, const SceneObject& parent);
};

} // namespace tovi

/*
 * Turns a world point into a parent's local frame through the parent's own inverse transform.
 */
#include "engine/TransformUtils.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {

Vector3 TransformUtils::GetLocalPosition(Vector3 worldPosition, const SceneObject& parent) {
    return parent.InverseTransformPoint(worldPosition);
}

} // namespace tovi

/*
 * Converts between screen pixels and world points for an orthographic view and finds the camera
 * that counts as main. Both conversions use one scale for x and y, taken from orthographicSize and
 * half the screen height, and then go through the object's transform. The screen size is read on
 * each call, so it must not be zero high.
 */
#include "engine/Camera.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"

namespace tovi {
namespace {

// Depth first, a parent before its children; an inactive object is skipped with its whole subtree.
Camera* FindMain(std::span<SceneObject* const> objects) {
    for (SceneObject* object : objects) {
        if (!object->activeInHierarchy()) {
            continue;
        }
        if (auto* camera = object->GetComponent<Camera>();
            camera != nullptr && camera->enabled() && camera->isMain && !camera->IsDestroying()) {
            return camera;
        }
        if (Camera* found = FindMain(object->children())) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Camera::Camera() {
    object().SetLocalPosition({0, 0, -10});
}

Camera* Camera::main() {
    Engine& engine = Engine::Get();
    for (const auto& scene : engine.loadedScenes()) {
        if (Camera* camera = FindMain(scene->rootObjects())) {
            return camera;
        }
    }
    return FindMain(engine.persistentScene().rootObjects());
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float halfWidth = static_cast<float>(Screen::width()) * 0.5f;
    const float halfHeight = static_cast<float>(Screen::height()) * 0.5f;
    // At 1920 x 1080 and size 5 this is 5 / 540, so x = 1920 gives 960 * 5 / 540, about 8.89
    // units.
    const float unitsPerPixel = orthographicSize / halfHeight;
    const Vector3 local{(screen.x - halfWidth) * unitsPerPixel, (screen.y - halfHeight) * unitsPerPixel,
                        screen.z};
    return object().TransformPoint(local);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const float halfWidth = static_cast<float>(Screen::width()) * 0.5f;
    const float halfHeight = static_cast<float>(Screen::height()) * 0.5f;
    const float pixelsPerUnit = halfHeight / orthographicSize;
    const Vector3 local = object().InverseTransformPoint(world);
    return {local.x * pixelsPerUnit + halfWidth, local.y * pixelsPerUnit + halfHeight, local.z};
}

} // namespace tovi

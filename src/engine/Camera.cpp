/*
 * Finds the main camera and converts between screen pixels and world points for an orthographic
 * view. Both conversions and the aspect start from the view rectangle, which can be narrower than
 * the screen, so they agree on where the world is drawn.
 */
#include "engine/Camera.hpp"

#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// Searches depth first, a parent before its children. An inactive object is skipped with its whole
// subtree, while an unsuitable camera does not stop the search below it.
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

float Camera::MainAspect() {
    // Engine::Get raises without an engine, so main() may be called only after this check.
    if (Engine::Current() != nullptr) {
        if (const Camera* camera = main()) {
            return camera->aspect();
        }
    }
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Rect Camera::ViewRect(int width, int height) const {
    int shown = width;
    // With keptAspect 2, a 2400 x 1000 picture shows 2000 pixels starting at x = 200; at 1600 x
    // 1000 the 2000 is clamped to 1600. A positive width keeps the clamp's bounds in order.
    if (keptAspect > 0 && width > 0) {
        shown = static_cast<int>(
            std::clamp(std::lround(static_cast<double>(height) * keptAspect), 1L, static_cast<long>(width)));
    }
    return {static_cast<float>((width - shown) / 2), 0, static_cast<float>(shown),
            static_cast<float>(height)};
}

Rect Camera::viewRect() const {
    return ViewRect(Screen::width(), Screen::height());
}

float Camera::aspect() const {
    const Rect view = viewRect();
    return view.width / view.height;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect view = viewRect();
    // orthographicSize is half the view's height in units: at size 5 and 1000 pixels, one pixel is
    // 0.01 units, and the view's centre maps to local (0, 0).
    const float unitsPerPixel = orthographicSize / (view.height * 0.5f);
    const Vector3 local{(screen.x - view.x - view.width * 0.5f) * unitsPerPixel,
                        (screen.y - view.y - view.height * 0.5f) * unitsPerPixel, screen.z};
    return object().TransformPoint(local);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Rect view = viewRect();
    const float pixelsPerUnit = view.height * 0.5f / orthographicSize;
    const Vector3 local = object().InverseTransformPoint(world);
    return {local.x * pixelsPerUnit + view.x + view.width * 0.5f,
            local.y * pixelsPerUnit + view.y + view.height * 0.5f, local.z};
}

} // namespace tovi

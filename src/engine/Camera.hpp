// An orthographic camera on a scene object, looking along +z. The play camera has a half height
// of 5 world units, so at 16:9 the view spans about -8.9 ... 8.9 across. Screen points are pixels
// with the origin at the bottom left; a screen point's z is the distance in front of the camera.
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"
#include "engine/Sprite.hpp"
#include "engine/Vector.hpp"

namespace tovi {

class Camera final : public Behaviour {
public:
    static constexpr float kPlayHalfHeight = 5;

    float orthographicSize{kPlayHalfHeight};
    // The widest the view gets, width over height (0: no limit, the view fills the screen). On
    // a wider screen the view keeps this shape in the screen's middle, and the world is drawn
    // only there; a narrower screen is filled.
    float keptAspect{0};
    Color backgroundColor{0, 0, 0, 1};
    // The main camera is the first enabled, active camera with this set.
    bool isMain{true};

    // Puts the camera's object at (0, 0, -10) so that the world plane z = 0 lies in front of it.
    Camera();

    static Camera* main();
    // Width over height of what the world is drawn in: the main camera's view, else (no camera,
    // no engine) the screen.
    static float MainAspect();

    // Of a width x height picture's pixels, those the view fills: whole pixels, the middle.
    Rect ViewRect(int width, int height) const;
    // ViewRect of the screen.
    Rect viewRect() const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Of the view.
    float aspect() const;
};

} // namespace tovi

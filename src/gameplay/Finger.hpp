// One touch slot as touch judgement keeps it: this frame's phase and place, and the world
// positions recorded while it moved, from which a flick is detected. The history belongs to the
// slot, not to a touch: it outlives the touch that made it.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"

#include <array>

namespace tovi {

class Finger {
public:
    static constexpr int kHistory = 15;

    int index{0};
    TouchPhase phase{TouchPhase::Ended};
    std::array<Vector2, kHistory> lastPositions{};
    Vector2 lastFlickVector;
    Vector2 flickVector;
    // The touch's pixel position as read, then its world position once CheckInput ran.
    Vector2 newPosition;
    Vector3 screenPosition;
    Vector3 worldPosition;
    bool isNewFlick{false};
    int oldPosCounter{0};

    bool isFirstClick() const { return phase == TouchPhase::Began; }
    void ClearOldPoss() { oldPosCounter = 0; }

    // Takes the touch's place (its pixel position in newPosition, its place in the world as the
    // play camera sees it) and looks for a flick: a travel of more than 0.6 world units from any
    // point recorded since the history was last emptied.
    void CheckInput(Vector3 world);
};

} // namespace tovi

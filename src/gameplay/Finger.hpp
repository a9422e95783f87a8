// One finger slot as touch judgement keeps it: the touch in it (its id, whether it is down), its
// last event's phase and place, and the world positions recorded while it moved, from which a
// flick is detected. The history belongs to the slot, not to a touch: it outlives the touch that
// made it.
#pragma once

#include "engine/Input.hpp"
#include "engine/Vector.hpp"

#include <array>

namespace tovi {

class Finger {
public:
    static constexpr int kHistory = 15;

    int index{0};
    // The phase of the finger's last event: Began from the moment it went down until it next
    // moves or comes up.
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
    // A touch is in the slot, and which one.
    bool down{false};
    int id{-1};

    bool isFirstClick() const { return phase == TouchPhase::Began; }
    void ClearOldPoss() { oldPosCounter = 0; }

    // Takes the touch's place (its pixel position in newPosition, its place in the world as the
    // play camera sees it) and looks for a flick: a travel of more than 0.6 world units from any
    // point recorded since the history was last emptied. Every move of the finger comes here, so
    // a flick is found on the finger's path however few frames it took.
    void CheckInput(Vector3 world);
};

} // namespace tovi

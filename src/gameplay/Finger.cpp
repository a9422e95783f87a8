/*
 * Saves a touch's pixel and world places, measures the world place against the slot's recorded
 * ones to set isNewFlick, and records it last, if the touch moved.
 */
#include "gameplay/Finger.hpp"

#include "gameplay/NoteJudgement.hpp"

#include <cmath>

namespace tovi {

void Finger::CheckInput(Vector3 world) {
    // Must come first: newPosition still holds the pixels here and is overwritten with the world
    // place below.
    screenPosition = {newPosition.x, newPosition.y, 8};
    worldPosition = world;
    newPosition = {worldPosition.x, worldPosition.y};

    isNewFlick = false;
    for (int i = 0; i < oldPosCounter; ++i) {
        const Vector2 d = lastPositions[static_cast<size_t>(i)] - newPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y) > judgement::kFlickTravel) {
            isNewFlick = true;
            oldPosCounter = 0;
            break;
        }
    }
    if (phase == TouchPhase::Moved) {
        lastPositions[static_cast<size_t>(oldPosCounter)] = newPosition;
        ++oldPosCounter;
        // Past the last slot the history empties.
        if (oldPosCounter > kHistory - 1) {
            oldPosCounter = 0;
        }
    } else {
        lastFlickVector = {};
    }
}

} // namespace tovi

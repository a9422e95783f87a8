/*
 * Shows the latest hit's timing offset, then holds and fades it. Update notices a new hit by the
 * change in the number of recorded offsets, so two equal offsets in a row still restart the
 * display.
 */
#include "play/HitOffsetReadout.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "play/LevelController.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovi {

// Rounds to the nearest whole number, so 12.6 gives "+13 ms" and 0.4 gives "0 ms" without a sign.
int HitOffsetReadout::Format(float ms, char* out, size_t size) {
    const long whole = std::lround(ms);
    return std::snprintf(out, size, whole > 0 ? "+%ld ms" : "%ld ms", whole);
}

void HitOffsetReadout::Start() {
    if (ui::Text* shown = text.get()) {
        shown->text.clear();
        const LevelController* controller = level.get();
        shown->object().SetActive(controller != nullptr &&
                                  controller->play().request().settings.showHitOffset);
    }
}

void HitOffsetReadout::Update() {
    ui::Text* shown = text.get();
    const LevelController* controller = level.get();
    if (shown == nullptr || controller == nullptr || !shown->object().activeSelf()) {
        return;
    }
    const HitOffsets& offsets = controller->field().state().hitOffsets;
    const size_t hits = offsets.values().size();
    if (hits != shownHits_) {
        shownHits_ = hits;
        if (hits == 0) {
            return;
        }
        const float ms = offsets.last();
        char digits[32];
        const int length = Format(ms, digits, sizeof digits);
        shown->text.assign(digits, static_cast<size_t>(std::max(length, 0)));
        const long whole = std::lround(ms);
        // Coloured by the rounded value to agree with the text: 0.4 is white, not late. Setting
        // the whole colour also brings back the opacity an earlier fade took away.
        shown->color = whole < 0 ? kEarly : whole > 0 ? kLate : Color{1, 1, 1, 1};
        age_ = 0;
        return;
    }
    if (shown->text.empty()) {
        return;
    }
    age_ += Time::deltaTime();
    shown->color.a = age_ < kShown ? 1 : std::max(0.0f, 1 - (age_ - kShown) / kFade);
}

} // namespace tovi

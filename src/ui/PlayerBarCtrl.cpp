/*
 * Slides the bar by registering one of two per-frame listeners, which removes itself once the bar
 * arrives.
 */
#include "ui/PlayerBarCtrl.hpp"

#include "engine/SceneObject.hpp"
#include "framework/UpdateMgr.hpp"

#include <cmath>

namespace tovi {
namespace {

// Counts characters, not bytes, by skipping UTF-8 continuation bytes: "né" is three bytes but
// counts 2.
float CharacterCount(const ui::Text* text) {
    if (text == nullptr) {
        return 0;
    }
    int count = 0;
    for (const char c : text->text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return static_cast<float>(count);
}

} // namespace

void PlayerBarCtrl::Start() {
    // Click flips the state back, so the kept value survives while the matching slide is started.
    isOn = !isOn;
    Click();
}

// The listeners are bound to this object and must not outlive it.
void PlayerBarCtrl::OnDestroy() {
    if (opening_) {
        UpdateMgr::Instance().RemoveUpdateListener(OpeningAction());
    }
    if (closing_) {
        UpdateMgr::Instance().RemoveUpdateListener(ClosingAction());
    }
}

// Keeps at most one slide registered, so a click halfway reverses the bar from where it is.
void PlayerBarCtrl::Click() {
    isOn = !isOn;
    UpdateMgr& updates = UpdateMgr::Instance();
    if (isOn) {
        if (closing_) {
            updates.RemoveUpdateListener(ClosingAction());
            closing_ = false;
        }
        if (!opening_) {
            updates.AddUpdateListener(OpeningAction());
            opening_ = true;
        }
    } else {
        if (opening_) {
            updates.RemoveUpdateListener(OpeningAction());
            opening_ = false;
        }
        if (!closing_) {
            updates.AddUpdateListener(ClosingAction());
            closing_ = true;
        }
    }
}

void PlayerBarCtrl::Opening() {
    ui::RectTransform* bar = rect.get();
    if (bar == nullptr) {
        return;
    }
    const Vector2 at = bar->anchoredPosition();
    if (at.x < -0.1f) {
        // From -80 the step is 10, giving -70. The steps shrink, so the 0.1 margin is what ends
        // the slide.
        bar->SetAnchoredPosition({at.x + at.x * -0.125f, at.y});
    } else {
        UpdateMgr::Instance().RemoveUpdateListener(OpeningAction());
        opening_ = false;
    }
}

void PlayerBarCtrl::Closing() {
    ui::RectTransform* bar = rect.get();
    if (bar == nullptr) {
        return;
    }
    const float length = CharacterCount(text.get());
    const Vector2 at = bar->anchoredPosition();
    // With 5 characters the slide ends once x is at or below -199.
    if (at.x > -20 * length - 99) {
        bar->SetAnchoredPosition({at.x - std::abs(at.x - 20 * length - 100) * 0.0625f, at.y});
    } else {
        UpdateMgr::Instance().RemoveUpdateListener(ClosingAction());
        closing_ = false;
    }
}

} // namespace tovi

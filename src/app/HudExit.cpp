/*
 * Plays the interface's way out: Slide registers the parts beforehand, Trigger notes where they
 * stand and starts the clock, and Update works out every position and alpha from the time elapsed.
 * Nothing clears the playing state, so an instance runs its exit once.
 */
#include "app/HudExit.hpp"

#include "app/Style.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"

#include <algorithm>

namespace tovi {
namespace {

// Leaving waits 1 s before the menu loads: the screen is dark by then.
constexpr float kCoverFrom = 0.55f;
// The cover is fully dark at 0.55 + 0.4 = 0.95 s.
constexpr float kCoverFor = 0.4f;

} // namespace

void HudExit::Slide(ui::RectTransform& part, Vector2 by) {
    // Parts beyond kMaxParts are not registered and stay where they are.
    if (count_ < parts_.size()) {
        parts_[count_++] = {Ref<ui::RectTransform>(part), {}, by};
    }
}

void HudExit::Trigger(std::string_view name) {
    if (name != "ExitLevel" && name != "EndLevel") {
        return;
    }
    leaving_ = leaving_ || name == "ExitLevel";
    if (playing_) {
        return;
    }
    playing_ = true;
    elapsed_ = 0;
    // Positions are read now and not in Slide, so a part moved since then starts from where it
    // stands.
    for (size_t i = 0; i < count_; ++i) {
        if (const ui::RectTransform* rect = parts_[i].rect.get()) {
            parts_[i].from = rect->anchoredPosition();
        }
    }
    if (ui::Image* image = cover.get(); image != nullptr && leaving_) {
        image->object().SetActive(true);
    }
}

void HudExit::Update() {
    if (!playing_) {
        return;
    }
    // Real time: a failed play has slowed the clock down.
    elapsed_ += Time::unscaledDeltaTime();
    const float t = std::clamp(elapsed_ / style::kSlide, 0.0f, 1.0f);
    // Squaring makes the slide start slowly: at half the time a part has gone a quarter of its
    // offset.
    const float eased = t * t;
    for (size_t i = 0; i < count_; ++i) {
        if (ui::RectTransform* rect = parts_[i].rect.get()) {
            rect->SetAnchoredPosition(
                {parts_[i].from.x + parts_[i].by.x * eased, parts_[i].from.y + parts_[i].by.y * eased});
        }
    }
    if (ui::CanvasGroup* g = group.get()) {
        g->alpha = 1 - t;
    }
    if (ui::Image* image = cover.get(); image != nullptr && leaving_) {
        image->color.a = std::clamp((elapsed_ - kCoverFrom) / kCoverFor, 0.0f, 1.0f);
    }
}

} // namespace tovi

/*
 * Runs the result screen's arrival off one clock: Arrive lists the parts, Start notes where they
 * rest, and Update advances elapsed_ and has Pose work out every alpha, position, scale and digit
 * from it. Arrive and the public fields must be set before Start, which reads the homes and the
 * final score and poses time 0. Once elapsed_ reaches kLength, Update does nothing more.
 */
#include "app/ResultSequence.hpp"

#include "engine/Input.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <cstdio>

namespace tovi {
namespace {

float OutCubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}

ui::CanvasGroup& GroupOf(SceneObject& object) {
    if (auto* group = object.GetComponent<ui::CanvasGroup>()) {
        return *group;
    }
    return object.AddComponent<ui::CanvasGroup>();
}

} // namespace

// Parts beyond kMaxParts are dropped: they are not animated and stay as they were built.
void ResultSequence::Arrive(SceneObject& part, float at, Vector2 offset) {
    if (count_ >= parts_.size()) {
        return;
    }
    Part& entry = parts_[count_++];
    entry.group = Ref<ui::CanvasGroup>(GroupOf(part));
    if (auto* rect = part.GetComponent<ui::RectTransform>()) {
        entry.rect = Ref<ui::RectTransform>(*rect);
    }
    entry.offset = offset;
    entry.at = at;
}

void ResultSequence::Start() {
    // Homes are read before the first Pose moves the rects; read later, an offset position would
    // be taken for home.
    for (size_t i = 0; i < count_; ++i) {
        if (const ui::RectTransform* rect = parts_[i].rect.get()) {
            parts_[i].home = rect->anchoredPosition();
        }
    }
    if (ui::Text* text = score.get()) {
        scoreGroup_ = Ref<ui::CanvasGroup>(GroupOf(text->object()));
    }
    if (SceneObject* holder = badges.get()) {
        badgeGroup_ = Ref<ui::CanvasGroup>(GroupOf(*holder));
    }
    target_ = std::max<int32_t>(0, finalScore);
    Pose();
}

void ResultSequence::Update() {
    if (finished()) {
        return;
    }
    // A slow frame counts for at most 0.1 s, so a hitch cannot swallow the animation.
    elapsed_ += std::min(Time::unscaledDeltaTime(), 0.1f);
    if (Input::GetPointerDown()) {
        elapsed_ = kLength;
    }
    Pose();
}

void ResultSequence::Skip() {
    elapsed_ = kLength;
    Pose();
}

void ResultSequence::Pose() {
    const float now = std::min(elapsed_, kLength);
    for (size_t i = 0; i < count_; ++i) {
        const Part& part = parts_[i];
        const float t = std::clamp((now - part.at) / kArrive, 0.0f, 1.0f);
        // A part at 0.3 with an offset of 40 is 5 from home at 0.45 (t 0.5, eased 0.875).
        // Finishing forces 1, so a part starting after 1.2 still lands.
        const float eased = finished() ? 1 : OutCubic(t);
        if (ui::CanvasGroup* group = part.group.get()) {
            group->alpha = eased;
        }
        if (ui::RectTransform* rect = part.rect.get()) {
            rect->SetAnchoredPosition(
                {part.home.x + part.offset.x * (1 - eased), part.home.y + part.offset.y * (1 - eased)});
        }
    }

    // The count: the copy shows the climbing number until it reaches the score.
    const float counted = finished() ? 1 : std::clamp((now - countFrom) / (countTo - countFrom), 0.0f, 1.0f);
    const bool done = counted >= 1;
    if (ui::CanvasGroup* group = scoreGroup_.get()) {
        group->alpha = done ? 1 : 0;
    }
    if (ui::Text* copy = counter.get()) {
        copy->color.a = done || now < countFrom ? 0 : 1;
        const auto value = static_cast<int32_t>(static_cast<float>(target_) * OutCubic(counted));
        // shownValue_ starts at -1, which no count gives, so the first Pose always writes the
        // text.
        if (value != shownValue_) {
            shownValue_ = value;
            char digits[16];
            std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(value));
            copy->text.assign(digits);
        }
    }

    // The badge comes down from large and settles.
    const float stamp = finished() ? 1 : std::clamp((now - stampAt) / 0.25f, 0.0f, 1.0f);
    if (SceneObject* holder = badges.get()) {
        // The scale is 1.8 at first, 1.2 halfway and 1 at rest.
        const float scale = 1 + 0.8f * (1 - stamp) * (1 - stamp);
        holder->SetLocalScale({scale, scale, 1});
    }
    if (ui::CanvasGroup* group = badgeGroup_.get()) {
        group->alpha = std::clamp(stamp * 3, 0.0f, 1.0f);
    }
}

} // namespace tovi

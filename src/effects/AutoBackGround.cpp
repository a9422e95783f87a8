/*
 * Awake looks up the picture components, Start measures the picture's aspect once, and Update
 * rescales the object from that and the current play area. The picture must therefore be in place
 * before Start.
 */
#include "effects/AutoBackGround.hpp"

#include "engine/Camera.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace tovi {
namespace {

constexpr float kWide = 1.7777778f;

} // namespace

void AutoBackGround::Awake() {
    rect = object().GetComponent<ui::RectTransform>();
    image = object().GetComponent<ui::Image>();
    rawImage = object().GetComponent<ui::RawImage>();
}

void AutoBackGround::Start() {
    float w = 0;
    float h = 0;
    if (const ui::Image* shown = image.get(); shown != nullptr && shown->sprite) {
        const Vector2 size = shown->sprite->size();
        w = size.x;
        h = size.y;
    } else if (const ui::RawImage* raw = rawImage.get(); raw != nullptr && raw->texture) {
        w = static_cast<float>(raw->texture->width);
        h = static_cast<float>(raw->texture->height);
    }
    // A 2:1 picture gives 2 / 1.7778 = 1.125; a missing or zero size counts as 16:9.
    delta = w > 0 && h > 0 ? w / h / kWide : 1.0f;
}

void AutoBackGround::Update() {
    // Covers the play area, which a kept chart aspect may make narrower than the screen.
    const float a = Camera::MainAspect() / kWide;
    float base = 1;
    if (!noFix) {
        // noFix drops the widening for wide areas along with the margin. Narrower areas never
        // shrink the base.
        base = a > 1 ? a * FixedNum : FixedNum;
    }
    // At most one axis is stretched, and neither factor falls below 1.
    const float x = base * (delta > 1 ? delta : 1.0f);
    const float y = base * (delta < 1 ? 1.0f / delta : 1.0f);
    object().SetLocalScale({x, y, 1});
}

} // namespace tovi

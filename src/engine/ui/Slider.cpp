/*
 * Maps a pointer position to a value between two ends; both setters store what Clean returns.
 */
#include "engine/ui/Slider.hpp"

#include "engine/SceneObject.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace tovi::ui {

float Slider::Clean(float value) const {
    // The ends may be reversed, but std::clamp needs low <= high.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float v = std::clamp(value, low, high);
    if (wholeNumbers) {
        v = std::nearbyint(v);
    }
    return v;
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clean(value);
}

void Slider::SetValue(float value) {
    const float cleaned = Clean(value);
    // Compared after cleaning: with wholeNumbers, a drag from 2.1 to 2.3 stays at 2 and notifies
    // nobody.
    if (cleaned == value_) {
        return;
    }
    value_ = cleaned;
    onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetFromPointer(Vector2 screenPixel) {
    const UILayout own = LayoutOf(object());
    if (own.rect.width <= 0) {
        return;
    }
    const float t = std::clamp((own.ScreenToLocal(screenPixel).x - own.rect.x) / own.rect.width, 0.0f, 1.0f);
    // Reversed ends work: from 10 to 0, t = 0.25 gives 7.5.
    SetValue(minValue + (maxValue - minValue) * t);
}

} // namespace tovi::ui

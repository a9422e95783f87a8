// A horizontal slider: pressing or dragging sets the value from the pointer's place across the
// control, left = minValue, right = maxValue.
#pragma once

#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace tovi::ui {

class Slider final : public Selectable {
public:
    UIEvent<float> onValueChanged;
    float minValue{0};
    float maxValue{1};
    bool wholeNumbers{false};

    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); runs onValueChanged when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;

    void OnPointerDown(Vector2 screenPixel) override { SetFromPointer(screenPixel); }
    void OnPointerDrag(Vector2 screenPixel, Vector2) override { SetFromPointer(screenPixel); }

private:
    float Clean(float value) const;
    void SetFromPointer(Vector2 screenPixel);
    float value_{0};
};

} // namespace tovi::ui

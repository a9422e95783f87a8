// A scroll view: dragging inside it moves its content by the pointer's movement, along the
// allowed directions.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

namespace tovi::ui {

class ScrollRect final : public Selectable {
public:
    Ref<RectTransform> content;
    bool horizontal{false};
    bool vertical{true};

    void OnPointerDrag(Vector2 screenPixel, Vector2 deltaPixels) override;
};

} // namespace tovi::ui

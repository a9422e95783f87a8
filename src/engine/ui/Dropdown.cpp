/*
 * Holds the options and the selected index, and maps a pixel to a row of the open list. Opening
 * and closing go through the EventSystem, which sets expanded_ and keeps one list open at a time.
 * Changes to the options or value end in RefreshShownValue.
 */
#include "engine/ui/Dropdown.hpp"

#include "engine/Engine.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace tovi::ui {

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        options_.push_back({text, nullptr});
    }
    RefreshShownValue();
}

void Dropdown::AddOptions(std::vector<OptionData> options) {
    for (OptionData& option : options) {
        options_.push_back(std::move(option));
    }
    RefreshShownValue();
}

void Dropdown::SetValueWithoutNotify(int value) {
    const int last = static_cast<int>(options_.size()) - 1;
    // An empty list is handled apart, because clamp needs its upper bound not to be below the
    // lower.
    value_ = last < 0 ? 0 : std::clamp(value, 0, last);
    RefreshShownValue();
}

void Dropdown::SetValue(int value) {
    const int before = value_;
    SetValueWithoutNotify(value);
    // Compared after clamping: with three options and value 2, setting 9 stays at 2 and runs
    // nothing.
    if (value_ != before) {
        onValueChanged.Invoke(value_);
    }
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.get()) {
        caption->text = options_.empty() ? std::string() : options_[static_cast<size_t>(value_)].text;
    }
}

void Dropdown::Show() {
    Engine::Get().ui().Expand(this);
}

void Dropdown::Hide() {
    // Without this check, hiding a closed control would close another one's list.
    if (expanded_) {
        Engine::Get().ui().Expand(nullptr);
    }
}

void Dropdown::OnPointerClick() {
    if (expanded_) {
        Hide();
    } else {
        Show();
    }
}

void Dropdown::OnDestroy() {
    Hide();
}

int Dropdown::OptionAt(Vector2 screenPixel) const {
    if (!expanded_ || options_.empty()) {
        return -1;
    }
    const UILayout own = LayoutOf(object());
    const Vector2 p = own.ScreenToLocal(screenPixel);
    const Rect& r = own.rect;
    if (p.x < r.x || p.x > r.x + r.width || r.height <= 0 || p.y >= r.y) {
        return -1;
    }
    // Rows hang below the control's bottom edge, r.y: with r.y 0 and height 30, a pointer at y -45
    // gives 1.5, so row 1.
    const auto row = static_cast<int>((r.y - p.y) / r.height);
    return row < static_cast<int>(options_.size()) ? row : -1;
}

} // namespace tovi::ui

// A drop-down list: a click opens the option list below the control (one row of the control's
// height per option); a click on a row selects that option and closes the list, a press anywhere
// else closes it. The caption text shows the selected option.
#pragma once

#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tovi::ui {

struct OptionData {
    std::string text;
    std::shared_ptr<const Sprite> image;
};

class Dropdown final : public Selectable {
public:
    UIEvent<int> onValueChanged;
    Ref<Text> captionText;

    const std::vector<OptionData>& options() const { return options_; }
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(std::vector<OptionData> options);

    int value() const { return value_; }
    // Clamped to the options; runs onValueChanged when it changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // The caption shows the selected option's text (empty with no options).
    void RefreshShownValue();

    bool isExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // The option row under the pixel while the list is open, or -1.
    int OptionAt(Vector2 screenPixel) const;

    void OnPointerClick() override;
    void OnDestroy() override;

private:
    friend class EventSystem;
    std::vector<OptionData> options_;
    int value_{0};
    bool expanded_{false};
};

} // namespace tovi::ui

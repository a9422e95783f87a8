// A one-line text field: a press focuses it; while focused, typed text is appended (within the
// character limit and the content type), Backspace removes the last character and Return ends
// the edit. A press elsewhere also ends it.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

#include <string>

namespace tovi::ui {

enum class ContentType { Standard, IntegerNumber, DecimalNumber };

class InputField final : public Selectable {
public:
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    // Shows the text when set.
    Ref<Text> textComponent;
    // Characters at most; 0 for no limit.
    int characterLimit{0};
    ContentType contentType{ContentType::Standard};

    const std::string& text() const { return text_; }
    // Runs onValueChanged when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(Vector2 screenPixel) override;
    // The event system, every frame while focused.
    void ProcessTyping();
    void OnDestroy() override;

private:
    friend class EventSystem;
    bool Accepts(char32_t c, const std::string& current) const;
    void ShowText();

    std::string text_;
    bool focused_{false};
};

} // namespace tovi::ui

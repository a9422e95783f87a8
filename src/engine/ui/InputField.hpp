// A one-line text field: a press focuses it and selects its whole text, so what is typed next
// replaces it. While focused, typed text goes in at the caret over the selection (within the
// character limit and the content type); the editing keys move the caret, select and erase
// (engine/ui/TextEditing.hpp), and Return ends the edit. A press elsewhere also ends it.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/TextEditing.hpp"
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

    const std::string& text() const { return edit_.text; }
    // Runs onValueChanged when the text changes. The caret goes after the text.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // The text with its caret and selection, for drawing.
    const TextEditState& editState() const { return edit_; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(Vector2 screenPixel) override;
    // The event system, every frame while focused: each editing key pressed, then the typed text.
    void ProcessTyping();
    // One key press on the text, caret and selection; Return ends the edit.
    void ApplyKey(EditKey key);
    // Typed text, over the selection; characters the field does not take are left out.
    void Type(std::string_view typed);
    void OnDestroy() override;

private:
    friend class EventSystem;
    void OnFocusGained();
    // Whether c may go in at the caret of `edit`, whose selection is already taken out.
    bool Accepts(char32_t c, const TextEditState& edit) const;
    void ShowText();
    void Change(TextEditState next);

    TextEditState edit_;
    bool focused_{false};
};

} // namespace tovi::ui

/*
 * Keeps a UTF-8 string that is edited only at its end and mirrors it into an optional text
 * component. Focus is not set here but requested from the engine's event system. While focused,
 * ProcessTyping builds the next string from the frame's input and hands it to SetText, which
 * stores a change, shows it and then runs the listeners.
 */
#include "engine/ui/InputField.hpp"

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "engine/ui/EventSystem.hpp"

namespace tovi::ui {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts as one.
size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Length of the UTF-8 sequence that starts with this byte.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead >> 5) == 0x6) {
        return 2;
    }
    if ((lead >> 4) == 0xE) {
        return 3;
    }
    return 4;
}

} // namespace

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = std::move(text);
    ShowText();
}

void InputField::SetText(std::string text) {
    // Equal text returns before the listeners run, so a listener that sets the same text again
    // does not recurse.
    if (text == text_) {
        return;
    }
    SetTextWithoutNotify(std::move(text));
    onValueChanged.Invoke(text_);
}

void InputField::ShowText() {
    if (Text* shown = textComponent.get()) {
        shown->text = text_;
    }
}

void InputField::ActivateInputField() {
    Engine::Get().ui().Focus(this);
}

void InputField::DeactivateInputField() {
    // Without this test, destroying an unfocused field would clear the focus of another control.
    if (focused_) {
        Engine::Get().ui().Focus(nullptr);
    }
}

void InputField::OnPointerDown(Vector2) {
    ActivateInputField();
}

void InputField::OnDestroy() {
    DeactivateInputField();
}

bool InputField::Accepts(char32_t c, const std::string& current) const {
    switch (contentType) {
    case ContentType::Standard:
        return c >= 0x20 && c != 0x7F;
    case ContentType::IntegerNumber:
        return (c >= '0' && c <= '9') || (c == '-' && current.empty());
    case ContentType::DecimalNumber:
        return (c >= '0' && c <= '9') || (c == '-' && current.empty()) ||
               (c == '.' && current.find('.') == std::string::npos);
    }
    return false;
}

void InputField::ProcessTyping() {
    const std::string_view typed = Input::inputString();
    const bool erase = Input::GetKeyDown(KeyCode::Backspace);
    const bool end = Input::GetKeyDown(KeyCode::Return);
    if (typed.empty() && !erase && !end) {
        return;
    }
    std::string next = text_;
    if (erase && !next.empty()) {
        // Steps back over continuation bytes so that a whole character goes: in "a€" (61 E2 82 AC)
        // cut moves from 3 to 1, which leaves "a".
        size_t cut = next.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        next.erase(cut);
    }
    for (size_t i = 0; i < typed.size();) {
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
        const std::string_view sequence = typed.substr(i, length);
        i += length;
        // Longer sequences are not decoded: 0x80 stands for them all, which Standard accepts and
        // the number types refuse.
        const char32_t first = length == 1 ? static_cast<unsigned char>(sequence[0]) : 0x80;
        // Tested after the erase, so Backspace and a letter in the same frame replace the last
        // character of a full field.
        if (characterLimit > 0 && CodePointCount(next) >= static_cast<size_t>(characterLimit)) {
            break;
        }
        // Checked against the text so far, so a sign is only taken first.
        if (Accepts(first, next)) {
            next.append(sequence);
        }
    }
    SetText(std::move(next));
    if (end) {
        DeactivateInputField();
    }
}

} // namespace tovi::ui

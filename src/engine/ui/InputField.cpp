/*
 * Edits one line of UTF-8 text from the frame's input events. ProcessTyping takes the events in
 * order and hands keys to ApplyKey and text to Type; both change a copy of the edit state and pass
 * it to Change, which stores it and reports a new text. The event system owns the focus and sets
 * focused_ itself, so activating and deactivating go through it.
 */
#include "engine/ui/InputField.hpp"

#include "engine/Engine.hpp"
#include "engine/Input.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>

namespace tovi::ui {
namespace {

// Counts the bytes that are not continuation bytes (10xxxxxx): the two bytes C3 A9 count as one
// character.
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
    edit_.text = std::move(text);
    edit_.CaretToEnd();
    ShowText();
}

void InputField::SetText(std::string text) {
    // Setting the same text again leaves the caret and selection where they are.
    if (text == edit_.text) {
        return;
    }
    SetTextWithoutNotify(std::move(text));
    onValueChanged.Invoke(edit_.text);
}

void InputField::Change(TextEditState next) {
    const bool changed = next.text != edit_.text;
    // Stored even when the text is the same, so caret and selection moves take effect without
    // running onValueChanged.
    edit_ = std::move(next);
    if (changed) {
        ShowText();
        onValueChanged.Invoke(edit_.text);
    }
}

void InputField::ShowText() {
    if (Text* shown = textComponent.get()) {
        shown->text = edit_.text;
    }
}

void InputField::ActivateInputField() {
    Engine::Get().ui().Focus(this);
}

void InputField::DeactivateInputField() {
    // Without this test, destroying a field that has no focus would end the edit of the one that
    // has it.
    if (focused_) {
        Engine::Get().ui().Focus(nullptr);
    }
}

void InputField::OnFocusGained() {
    edit_.SelectAll();
}

void InputField::OnPointerDown(Vector2) {
    ActivateInputField();
}

void InputField::OnDestroy() {
    DeactivateInputField();
}

bool InputField::Accepts(char32_t c, const TextEditState& edit) const {
    if (contentType == ContentType::Standard) {
        return c >= 0x20 && c != 0x7F;
    }
    // A number's sign comes first, once; nothing goes before it.
    if (edit.caret == 0 && edit.text.starts_with('-')) {
        return false;
    }
    if (c == '-') {
        return edit.caret == 0;
    }
    if (c >= '0' && c <= '9') {
        return true;
    }
    return contentType == ContentType::DecimalNumber && c == '.' && edit.text.find('.') == std::string::npos;
}

void InputField::ApplyKey(const EditKey key) {
    if (key.key == KeyCode::Return) {
        DeactivateInputField();
        return;
    }
    TextEditState next = edit_;
    if (ApplyEditKey(next, key)) {
        Change(std::move(next));
    }
}

void InputField::Type(std::string_view typed) {
    // Empty text must not reach the InsertText below, which takes out the selection.
    if (typed.empty()) {
        return;
    }
    TextEditState next = edit_;
    InsertText(next, {});
    for (size_t i = 0; i < typed.size();) {
        const size_t length =
            std::min(SequenceLength(static_cast<unsigned char>(typed[i])), typed.size() - i);
        const std::string_view sequence = typed.substr(i, length);
        i += length;
        // Accepts needs no exact value here: 0x80 stands for any multi-byte character, which
        // Standard takes and the number types refuse.
        const char32_t first = length == 1 ? static_cast<unsigned char>(sequence[0]) : 0x80;
        // The limit is in characters, not bytes. With a limit of 5 and "abcd" in the field, typing
        // "xy" adds the x and drops the y.
        if (characterLimit > 0 && CodePointCount(next.text) >= static_cast<size_t>(characterLimit)) {
            break;
        }
        // Checked against the text so far, so a sign is only taken first.
        if (Accepts(first, next)) {
            InsertText(next, sequence);
        }
    }
    Change(std::move(next));
}

void InputField::ProcessTyping() {
    // Every key and every piece of text since the last frame, in the order they came: four
    // Backspaces between two frames delete four characters, and a held key's repeats count.
    constexpr KeyCode kEditKeys[] = {KeyCode::A,         KeyCode::Home,       KeyCode::End,
                                     KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::Backspace,
                                     KeyCode::Delete,    KeyCode::Return};
    const bool control = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    for (const InputEvent& event : Input::events()) {
        // An earlier event in this loop may have ended the edit, by Return or through a handler;
        // the rest of the frame's input is then not for this field.
        if (!focused_) {
            return;
        }
        // Repeats of a held Return are skipped, so a field that gains focus while the key is still
        // down does not lose it at once.
        if (event.kind == InputEvent::Kind::Text) {
            Type(Input::EventText(event));
        } else if (event.kind == InputEvent::Kind::Key && event.phase == TouchPhase::Began &&
                   std::find(std::begin(kEditKeys), std::end(kEditKeys), event.key) != std::end(kEditKeys) &&
                   !(event.repeat && event.key == KeyCode::Return)) {
            ApplyKey({event.key, control, shift});
        }
    }
}

} // namespace tovi::ui

/*
 * Edits a single line of text in place. Both entry points first clamp caret and anchor to the
 * text's size, so offsets left over from a longer text cannot reach past its end. Removal goes
 * through EraseSelection, which leaves caret and anchor together at the gap, where InsertText then
 * puts the new text.
 */
#include "engine/ui/TextEditing.hpp"

namespace tovi::ui {
namespace {

// UTF-8 bytes of the form 10xxxxxx continue a character: in C3 A9 (é), A9 & C0 gives 80, while C3
// & C0 gives C0.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t PreviousCharacter(std::string_view text, size_t at) {
    if (at == 0) {
        return 0;
    }
    --at;
    // In "aé" from offset 3, this steps back over the continuation byte at 2 and stops at 1.
    while (at > 0 && IsContinuation(text[at])) {
        --at;
    }
    return at;
}

size_t NextCharacter(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    ++at;
    while (at < text.size() && IsContinuation(text[at])) {
        ++at;
    }
    return at;
}

void EraseSelection(TextEditState& state) {
    const size_t begin = state.selectionBegin();
    // With nothing selected the count is 0 and the text stays as it is.
    state.text.erase(begin, state.selectionEnd() - begin);
    state.caret = state.anchor = begin;
}

// Moves the caret; Shift keeps the anchor where it was, so the selection grows or shrinks.
void MoveCaret(TextEditState& state, size_t to, bool shift) {
    state.caret = to;
    if (!shift) {
        state.anchor = to;
    }
}

} // namespace

bool ApplyEditKey(TextEditState& state, const EditKey key) {
    state.caret = std::min(state.caret, state.text.size());
    state.anchor = std::min(state.anchor, state.text.size());
    switch (key.key) {
    case KeyCode::A:
        if (!key.control) {
            return false;
        }
        state.SelectAll();
        return true;
    case KeyCode::LeftArrow:
        if (state.hasSelection() && !key.shift) {
            MoveCaret(state, state.selectionBegin(), false);
        } else {
            MoveCaret(state, PreviousCharacter(state.text, state.caret), key.shift);
        }
        return true;
    case KeyCode::RightArrow:
        if (state.hasSelection() && !key.shift) {
            MoveCaret(state, state.selectionEnd(), false);
        } else {
            MoveCaret(state, NextCharacter(state.text, state.caret), key.shift);
        }
        return true;
    case KeyCode::Home:
        MoveCaret(state, 0, key.shift);
        return true;
    case KeyCode::End:
        MoveCaret(state, state.text.size(), key.shift);
        return true;
    case KeyCode::Backspace:
        if (!state.hasSelection()) {
            // Selects the character before the caret for EraseSelection to remove; at offset 0
            // nothing is selected or erased, yet the key counts as handled.
            state.anchor = PreviousCharacter(state.text, state.caret);
        }
        EraseSelection(state);
        return true;
    case KeyCode::Delete:
        if (!state.hasSelection()) {
            state.anchor = NextCharacter(state.text, state.caret);
        }
        EraseSelection(state);
        return true;
    default:
        return false;
    }
}

void InsertText(TextEditState& state, std::string_view text) {
    state.caret = std::min(state.caret, state.text.size());
    state.anchor = std::min(state.anchor, state.text.size());
    // With "bc" selected in "abcd", inserting "X" leaves "ad", then "aXd" with the caret at 2.
    EraseSelection(state);
    state.text.insert(state.caret, text);
    state.caret = state.anchor = state.caret + text.size();
}

} // namespace tovi::ui

// One line of text being edited: the text, the caret, and the selection that runs between the
// anchor and the caret (none when they meet). Offsets are bytes of the UTF-8 text and always
// stand at the start of a character. A key press changes it through ApplyEditKey, one key at a
// time, in the order the keys were pressed; typed text goes in through InsertText, over the
// selection.
#pragma once

#include "engine/Input.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovi::ui {

struct TextEditState {
    std::string text;
    size_t caret{0};
    size_t anchor{0};

    bool hasSelection() const { return caret != anchor; }
    size_t selectionBegin() const { return std::min(caret, anchor); }
    size_t selectionEnd() const { return std::max(caret, anchor); }
    void SelectAll() {
        anchor = 0;
        caret = text.size();
    }
    // The caret after the last character, nothing selected.
    void CaretToEnd() { caret = anchor = text.size(); }
};

// A key as editing sees it: the key, and whether Control or Shift was held with it.
struct EditKey {
    KeyCode key{KeyCode::None};
    bool control{false};
    bool shift{false};
};

// Left and Right move the caret by a character (without Shift, a selection collapses to its own
// edge instead), Home and End to the ends, Shift extending the selection; Backspace and Delete
// remove the selection, else the character before or after the caret; Control+A selects all.
// Answers whether the key is one of these.
bool ApplyEditKey(TextEditState& state, EditKey key);

// Puts text in place of the selection, or at the caret, and leaves the caret after it.
void InsertText(TextEditState& state, std::string_view text);

} // namespace tovi::ui

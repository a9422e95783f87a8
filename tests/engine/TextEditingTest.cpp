// Editing a line of text one key at a time. A state is written as its text with '|' at the caret
// and '^' at the selection's other end, so "^0.05|5" has "0.05" selected from the start.
#include "engine/ui/TextEditing.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tovi::ui {
namespace {

TextEditState Parse(std::string_view written) {
    TextEditState state;
    std::optional<size_t> anchor;
    for (const char c : written) {
        if (c == '|') {
            state.caret = state.text.size();
        } else if (c == '^') {
            anchor = state.text.size();
        } else {
            state.text.push_back(c);
        }
    }
    state.anchor = anchor.value_or(state.caret);
    return state;
}

std::string Written(const TextEditState& state) {
    std::string out;
    for (size_t i = 0; i <= state.text.size(); ++i) {
        if (i == state.anchor && state.anchor != state.caret) {
            out.push_back('^');
        }
        if (i == state.caret) {
            out.push_back('|');
        }
        if (i < state.text.size()) {
            out.push_back(state.text[i]);
        }
    }
    return out;
}

constexpr EditKey Key(KeyCode key) {
    return {key, false, false};
}
constexpr EditKey Shift(KeyCode key) {
    return {key, false, true};
}
constexpr EditKey Control(KeyCode key) {
    return {key, true, false};
}

// "中" is three bytes: the caret steps over it whole.
const std::string kWide = "\xE4\xB8\xAD";

TEST(TextEditing, EachKeyMovesTheCaretSelectsOrErasesAsADesktopFieldDoes) {
    struct Case {
        std::string before;
        std::vector<EditKey> keys;
        std::string typed;
        std::string after;
    };
    const Case cases[] = {
        // A field that gained focus has its text selected: typing replaces it.
        {"^0.055|", {}, "0.08", "0.08|"},
        {"0.055|", {Control(KeyCode::A)}, "0.08", "0.08|"},
        {"^0.055|", {Key(KeyCode::Backspace)}, "", "|"},
        {"^0.055|", {Key(KeyCode::Delete)}, "", "|"},
        // Without Shift, an arrow ends the selection at its own edge.
        {"^0.055|", {Key(KeyCode::LeftArrow)}, "", "|0.055"},
        {"^0.055|", {Key(KeyCode::RightArrow)}, "", "0.055|"},
        {"0.0|55", {Key(KeyCode::LeftArrow)}, "", "0.|055"},
        {"0.0|55",
         {Key(KeyCode::RightArrow), Key(KeyCode::RightArrow), Key(KeyCode::RightArrow)},
         "",
         "0.055|"},
        {"|0.055", {Key(KeyCode::LeftArrow)}, "", "|0.055"},
        {"0.0|55", {Key(KeyCode::Home)}, "1", "1|0.055"},
        {"0.0|55", {Key(KeyCode::End)}, "1", "0.0551|"},
        // Delete takes the character after the caret, Backspace the one before.
        {"0.0|55", {Key(KeyCode::Delete)}, "", "0.0|5"},
        {"0.0|55", {Key(KeyCode::Backspace)}, "", "0.|55"},
        {"0.055|", {Key(KeyCode::Delete)}, "", "0.055|"},
        {"|0.055", {Key(KeyCode::Backspace)}, "", "|0.055"},
        // Shift grows the selection from where it started.
        {"0.0|55", {Shift(KeyCode::Home)}, "", "|0.0^55"},
        {"0.0|55", {Shift(KeyCode::End)}, "9", "0.09|"},
        {"0.0|55", {Shift(KeyCode::LeftArrow), Shift(KeyCode::LeftArrow)}, "", "0|.0^55"},
        {"0|.055", {Shift(KeyCode::RightArrow), Shift(KeyCode::RightArrow)}, "", "0^.0|55"},
        // Characters of more than one byte are stepped over and erased whole.
        {"a" + kWide + "|b", {Key(KeyCode::LeftArrow)}, "", "a|" + kWide + "b"},
        {"a|" + kWide + "b", {Key(KeyCode::RightArrow)}, "", "a" + kWide + "|b"},
        {"a" + kWide + "|b", {Key(KeyCode::Backspace)}, "", "a|b"},
        {"a|" + kWide + "b", {Key(KeyCode::Delete)}, "", "a|b"},
    };
    for (const Case& c : cases) {
        TextEditState state = Parse(c.before);
        for (const EditKey key : c.keys) {
            EXPECT_TRUE(ApplyEditKey(state, key)) << c.before;
        }
        if (!c.typed.empty()) {
            InsertText(state, c.typed);
        }
        EXPECT_EQ(Written(state), c.after) << "from " << c.before << " typing \"" << c.typed << "\"";
    }
}

TEST(TextEditing, KeysThatDoNotEditLeaveTheTextAlone) {
    for (const EditKey key :
         {Key(KeyCode::A), Key(KeyCode::Space), Key(KeyCode::UpArrow), Control(KeyCode::Z)}) {
        TextEditState state = Parse("0.0|55");
        EXPECT_FALSE(ApplyEditKey(state, key));
        EXPECT_EQ(Written(state), "0.0|55");
    }
}

} // namespace
} // namespace tovi::ui

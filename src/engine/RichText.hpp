// Rich text: a text with markup tags for colour, size and bold, split into the visible text and
// the runs of one style each. Tags: <color=NAME> or <color=#RRGGBB[AA]> ... </color>,
// <size=N> ... </size> (N in the text's own units), <b> ... </b>; they nest. A tag that is not
// one of these, has a bad value, or closes a tag other than the innermost open one is shown as
// it stands, and so is one opened inside 32 others; a tag left open lasts to the end of the text.
#pragma once

#include "engine/Color.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

struct RichStyle {
    // The text's own colour when absent.
    std::optional<Color> color;
    // The text's own size when absent.
    std::optional<float> size;
    bool bold{false};

    bool operator==(const RichStyle&) const = default;
};

struct RichRun {
    // Bytes of RichText::text.
    size_t begin{0};
    size_t end{0};
    RichStyle style;
};

struct RichText {
    std::string text;
    // In order, covering text without gaps; none for an empty text.
    std::vector<RichRun> runs;
};

// The colour of a name ("cyan", "orange", ...) or of "#RRGGBB" / "#RRGGBBAA".
std::optional<Color> RichTextColor(std::string_view value);

// Fills out, reusing its storage.
void ParseRichText(std::string_view source, RichText& out);

} // namespace tovi

// Where in a JSON text a value is, for messages that point into the file: the chart readers name
// a bad value by its path ("judgeLineList[3].notesAbove[10].time: expected a number"), and a
// chart maker wants the line and column to go to.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tovi {

// Lines and columns count from 1, columns in characters (UTF-8).
struct TextPlace {
    size_t byte{0};
    size_t line{1};
    size_t column{1};

    bool operator==(const TextPlace&) const = default;
};

// The line and column of a byte of the text (the end of the text for one past it).
TextPlace PlaceOfByte(std::string_view text, size_t byte);

// The place of the value `path` names: object members by name after a dot (or first), array
// items by their index in brackets. Where the path goes further than the text has values (a
// member that is missing, an index past the end), the place of the deepest one that is there.
// A text that is not JSON is followed as far as it reads; nothing for a path of another form.
std::optional<TextPlace> FindJsonPath(std::string_view text, std::string_view path);

} // namespace tovi

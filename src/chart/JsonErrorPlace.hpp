// Where a text stops being JSON: simdjson tells that a document is broken but not where, so a
// second pass of our own, front to back, finds the first bad byte and names what is wrong there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// "byte 21 (line 1, column 22): Missing a comma or ']' after an array element." for text that
// is not one JSON value; nothing for valid JSON. Lines and columns count from 1, columns in
// characters.
std::optional<std::string> DescribeJsonError(std::string_view text);

} // namespace tovi

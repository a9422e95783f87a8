// Names typed or found on disk often carry stray spaces and line breaks around them.
#pragma once

#include <string_view>

namespace tovi {

// Surrounding white space (spaces, tabs, line breaks) removed.
constexpr std::string_view TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace tovi

/*
 * Cuts a level folder's name at its dots and reads the last part as a strict decimal number.
 */
#include "ui/LevelFolderName.hpp"

#include "util/TrimWhiteSpace.hpp"

#include <charconv>
#include <vector>

namespace tovi {

std::optional<int32_t> ParseDecimalInt(std::string_view text) {
    text = TrimWhiteSpace(text);
    if (!text.empty() && text.front() == '+') {
        // from_chars accepts a minus but no plus, so the plus is taken off here; "+-5" has to be
        // refused, or it would read as -5.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used and fit: "12a" and "3000000000" both give nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

LevelFolderName SplitLevelFolderName(std::string_view caption) {
    LevelFolderName name;
    name.caption = std::string(TrimWhiteSpace(caption));
    std::vector<std::string_view> parts;
    const std::string_view whole = name.caption;
    size_t start = 0;
    while (true) {
        const size_t dot = whole.find('.', start);
        // Empty parts are kept and counted, so "A..3" has three.
        parts.push_back(
            whole.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    name.title = std::string(parts.front());
    if (parts.size() == 1) {
        return name;
    }
    if (parts.size() == 4) {
        name.levelInfo = std::string(parts[1]) + "," + std::string(parts[2]);
    }
    // "A.B.C.12" gives "B,C" and 12; "A.7" gives 7 and keeps the default fields.
    name.level = ParseDecimalInt(parts.back()).value_or(-1);
    return name;
}

} // namespace tovi

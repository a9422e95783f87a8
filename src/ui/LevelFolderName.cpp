/*
 * Cuts a folder name at its dots and assigns the parts by their place and number.
 */
#include "ui/LevelFolderName.hpp"

#include "util/TrimWhiteSpace.hpp"

#include <vector>

namespace tovi {

LevelFolderName SplitLevelFolderName(std::string_view caption) {
    LevelFolderName name;
    name.caption = std::string(TrimWhiteSpace(caption));
    std::vector<std::string_view> parts;
    // The parts are views into name.caption, which must stay unchanged until they have been copied
    // out.
    const std::string_view whole = name.caption;
    size_t start = 0;
    while (true) {
        const size_t dot = whole.find('.', start);
        // Empty parts count: "Song..12" has three, so levelInfo keeps its default and level is 12.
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
    name.level = ParseDecimalInt(parts.back()).value_or(-1);
    return name;
}

} // namespace tovi

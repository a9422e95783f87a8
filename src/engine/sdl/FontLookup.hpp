// Finds the font every text is drawn with: a CJK-capable face found through fontconfig
// (WenQuanYi Micro Hei, which setup installs, or any face that covers Chinese).
#pragma once

#include <optional>
#include <string>

namespace tovi {

struct FontFile {
    std::string path;
    // Face index inside a collection file.
    int index{0};
};

// Looked up once per process; nothing when no usable font is installed.
const std::optional<FontFile>& DefaultFont();

} // namespace tovi

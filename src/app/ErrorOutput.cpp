/*
 * Writes errors to a stream and quotes paths for a shell; neither function keeps state.
 */
#include "app/ErrorOutput.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string_view>

namespace tovi {

void PrintError(std::ostream& err, const std::string& message, const std::string& detail) {
    err << "toviplayer: " << message << '\n';
    if (!detail.empty()) {
        err << "  " << detail << '\n';
    }
}

std::string ShellWord(const std::string& path) {
    // An empty path is not plain and comes out as ''.
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 ||
               std::string_view("._/-+,=:@%").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain) {
        return path;
    }
    std::string quoted = "'";
    for (const char c : path) {
        // Nothing can be escaped inside single quotes, so a quote closes, escapes and reopens
        // them: a'b becomes 'a'\''b'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace tovi

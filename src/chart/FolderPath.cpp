/*
 * Judges whether a path stays within a folder, either by its spelling or by what it resolves to on
 * disk. PathInsideFolder joins a name to the folder only after the spelling check in
 * StaysInsideFolder passes. ResolvesInsideFolder asks the file system instead.
 */
#include "chart/FolderPath.hpp"

#include "engine/Log.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tovi {

bool StaysInsideFolder(std::string_view name) {
    const std::filesystem::path path(name);
    if (path.has_root_path()) {
        return false;
    }
    // Checked at each step, not at the end: "a/../../b" goes 1, 0, -1 and is refused.
    int depth = 0;
    for (const std::filesystem::path& part : path) {
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

bool ResolvesInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error) {
        return false;
    }
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) {
        return false;
    }
    // Whole parts are compared, and something must be left over: for "/lv", "/lv/a" passes while
    // "/lvl/a" and "/lv" itself fail.
    const auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end() && targetAt != target.end();
}

std::optional<std::string> PathInsideFolder(std::string_view folder, std::string_view separator,
                                            std::string_view name, std::string_view what) {
    if (!StaysInsideFolder(name)) {
        Log::Warning(std::string(what) + " \"" + std::string(name) +
                     "\" is outside the level folder and is not used");
        return std::nullopt;
    }
    std::string path(folder);
    path += separator;
    path += name;
    return path;
}

} // namespace tovi

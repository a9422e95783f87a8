// A folder's contents as sorted text, one line per item: "name/" for a folder, "name -> target"
// for a symbolic link, "name=bytes" for a file (its first 40 bytes, or "<zip>" for an archive).
// Tests compare trees whole.
#pragma once

#include "ZipBuilder.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tovi::test {

inline std::vector<std::string> FolderTree(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end;
         walk.increment(error)) {
        const std::string relative = walk->path().lexically_relative(folder).generic_string();
        const fs::file_status status = walk->symlink_status();
        if (fs::is_symlink(status)) {
            tree.push_back(relative + " -> " + fs::read_symlink(walk->path()).string());
        } else if (fs::is_directory(status)) {
            tree.push_back(relative + "/");
        } else {
            const std::string bytes = ReadBytes(walk->path());
            tree.push_back(relative + "=" +
                           (bytes.starts_with("PK\x03\x04") ? "<zip>" : bytes.substr(0, 40)));
        }
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

} // namespace tovi::test

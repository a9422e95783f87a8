// Level folders made for tests from a list of (name, bytes); names may hold subfolders.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tovi::testing_levels {

using LevelFiles = std::vector<std::pair<std::string, std::string>>;

inline std::string WriteLevel(const std::filesystem::path& folder, const LevelFiles& files) {
    std::filesystem::create_directories(folder);
    for (const auto& [file, bytes] : files) {
        std::filesystem::create_directories((folder / file).parent_path());
        std::ofstream(folder / file, std::ios::binary) << bytes;
    }
    return folder.string();
}

} // namespace tovi::testing_levels

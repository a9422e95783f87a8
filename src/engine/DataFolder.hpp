// The program's persistent data folder: $XDG_DATA_HOME/ToviPlayer, by default
// ~/.local/share/ToviPlayer; the command line's --data-dir (and tests) override it.
#pragma once

#include <filesystem>

namespace tovi {

class DataFolder {
public:
    // The folder, created on first use; raises FileError when it cannot be created.
    static std::filesystem::path Path();
    // Where the folder is, without creating it.
    static std::filesystem::path Where();
    static void Set(std::filesystem::path folder);
};

} // namespace tovi

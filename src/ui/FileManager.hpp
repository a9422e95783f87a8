// Where the level library lies: the folder whose subfolders are the levels.
#pragma once

#include <string>

namespace tovi {

class FileManager {
public:
    // The stored "ResourcesPath", or the data folder's "Tracks" when none is stored. The folder
    // need not exist.
    static std::string ResourcesPath();
};

} // namespace tovi

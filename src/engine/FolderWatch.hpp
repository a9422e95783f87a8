// Tells what changed in a folder: entries made, removed, renamed or written in the folder itself
// and in the folders directly inside it (so a folder being copied in is followed until its last
// file is written). Nothing blocks; the changes wait until they are asked for. Hidden entries (a
// name starting with a dot) are left out, and so is what happens inside them.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovi {

struct FolderChanges {
    bool any{false};
    // The names of the folder's own entries that changed (an entry of a folder inside counts for
    // that folder), each once, in the order first seen.
    std::vector<std::string> names;
    // More happened than the system could keep: anything may have changed.
    bool overflowed{false};
};

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches `folder` (and the folders in it) from now on, instead of what was watched before.
    // False when the system refuses (no such folder, no watches left): nothing is watched then.
    bool Watch(const std::filesystem::path& folder);
    // Whether the folder is watched; false once it is removed or renamed.
    bool watching() const { return root_ >= 0; }
    const std::filesystem::path& folder() const { return folder_; }

    // What changed since the last call.
    FolderChanges TakeChanges();

private:
    void Stop();
    void WatchInside(const std::string& name);

    int fd_{-1};
    int root_{-1};
    std::filesystem::path folder_;
    // The folders inside, by their watch.
    std::unordered_map<int, std::string> inside_;
};

} // namespace tovi

// Tells which files of a folder, and of the folders inside it, were written, made, removed or
// renamed, without blocking: the system queues what happens and TakeChanges collects it. Folders
// made inside later are watched as they appear. A save that writes a new file and renames it over
// the old one shows as the old name arriving, so it is followed like a plain write.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovi {

struct FileChange {
    // Relative to the watched folder, '/' between folders.
    std::string name;
    // The writer is done with it: written and closed, renamed into place or away, removed. A file
    // still open for writing (made or written, not yet closed) is not.
    bool finished{false};
};

class FileWatch {
public:
    FileWatch() = default;
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches `folder` and the folders in it from now on, in place of what was watched. False
    // when the system refuses (no such folder, no watches left): nothing is watched then.
    bool Watch(const std::filesystem::path& folder);
    // False once the folder itself is removed or moved away.
    bool watching() const { return fd_ >= 0 && !rootGone_; }
    const std::filesystem::path& folder() const { return folder_; }

    // What happened since the last call, in order; a file touched many times is listed as often.
    // The folder itself going away is listed with an empty name.
    // `overflowed` is set when the system dropped events: anything may have changed.
    std::vector<FileChange> TakeChanges();
    bool overflowed() const { return overflowed_; }

private:
    void Stop();
    // Watches `relative` (empty: the folder itself) and every folder below it; the files found
    // in them go to `found` when given.
    void WatchTree(const std::string& relative, std::vector<FileChange>* found);
    // Stops watching `relative` and every folder below it.
    void Unwatch(const std::string& relative);

    int fd_{-1};
    std::filesystem::path folder_;
    // Each watched folder by its watch, relative to the watched folder.
    std::unordered_map<int, std::string> folders_;
    bool overflowed_{false};
    bool rootGone_{false};
};

} // namespace tovi

/*
 * Brings the library folder up to date and turns its subfolders into a sorted list of entries. A
 * refresh makes the folder if needed, clears leftovers, unpacks archives and lists last, so levels
 * just unpacked are in the result. Archive trouble is collected beside the list, while a folder
 * that cannot be made or read raises FileError.
 */
#include "ui/LevelLibrary.hpp"

#include "engine/Error.hpp"
#include "ui/LevelImport.hpp"
#include "ui/NaturalOrder.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace tovi {

namespace fs = std::filesystem;

std::vector<LevelEntry> ListLevelFolders(const fs::path& resources) {
    std::error_code error;
    fs::directory_iterator it(resources, error);
    if (error) {
        throw FileError("cannot list " + resources.string() + ": " + error.message());
    }
    std::vector<LevelEntry> levels;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // Kept apart from `error`, so trouble with one entry, such as a folder that has just
        // vanished, is not taken for a failure of the listing.
        std::error_code kind;
        if (!it->is_directory(kind)) {
            continue;
        }
        std::string raw = it->path().filename().string();
        if (raw.starts_with('.')) {
            continue;
        }
        LevelEntry entry;
        entry.folder = it->path();
        entry.name = ReplaceInvalidUtf8(std::move(raw));
        entry.values = SplitLevelFolderName(entry.name);
        entry.modified = it->last_write_time(kind);
        struct stat info {};
        // If this fails, `added` stays 0 and the level is listed all the same.
        if (::stat(it->path().c_str(), &info) == 0) {
            entry.added = static_cast<int64_t>(info.st_ctim.tv_sec);
        }
        levels.push_back(std::move(entry));
    }
    if (error) {
        throw FileError("cannot list " + resources.string() + ": " + error.message());
    }
    // Names the natural comparison holds equal are ordered by the bytes of their paths, which
    // differ within one folder, so the order never depends on how the system returned them.
    std::sort(levels.begin(), levels.end(), [](const LevelEntry& a, const LevelEntry& b) {
        const int order = CompareNaturally(a.name, b.name);
        return order != 0 ? order < 0 : a.folder.native() < b.folder.native();
    });
    return levels;
}

LibraryRefresh RefreshLevelLibrary(const fs::path& resources) {
    std::error_code error;
    if (!fs::is_directory(resources, error)) {
        // A folder on the way that may not be searched hides the library; it is not missing.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            throw FileError("cannot open " + resources.string() + ": " + error.message());
        }
        fs::create_directories(resources, error);
        if (error) {
            throw FileError("cannot create " + resources.string() + ": " + error.message());
        }
    }
    RemoveLeftoverImports(resources);
    LibraryRefresh refresh;
    try {
        // The unpacked level folders are not taken from this result; the listing below finds them.
        refresh.archiveProblems = UnpackArchivesInLibrary(resources).problems;
    } catch (const Error& e) {
        // The folders may still be listed.
        refresh.archiveProblems.push_back({resources, e.what()});
    }
    refresh.levels = ListLevelFolders(resources);
    return refresh;
}

} // namespace tovi

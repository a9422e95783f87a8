// The level library: the subfolders of the resources folder, each one level, listed in the order
// a person expects (natural, case-insensitive) so the list reads the same on every run.
#pragma once

#include "ui/LevelFolderName.hpp"
#include "ui/LevelImport.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct LevelEntry {
    // The folder's own path; its name may hold any bytes.
    std::filesystem::path folder;
    // The folder's name as text (malformed UTF-8 replaced): the list's caption.
    std::string name;
    LevelFolderName values;
    // The folder's last change, so details read before can tell they are still right.
    std::filesystem::file_time_type modified{};
    // When the folder came into the library, as far as the file system tells: the last change of
    // its own entry (made, renamed or moved in), in seconds since 1970.
    int64_t added{0};
};

// The level folders directly in the resources folder. Hidden folders (a name starting with a
// dot, where imports unpack before they are renamed into place) are not levels. Raises
// FileError when the folder cannot be listed.
std::vector<LevelEntry> ListLevelFolders(const std::filesystem::path& resources);

struct LibraryRefresh {
    std::vector<LevelEntry> levels;
    // The archives in the folder that could not be unpacked, and why; the folders are listed all
    // the same.
    std::vector<ArchiveProblem> archiveProblems;
};

// The menu's refresh: creates the resources folder when missing, removes what imports of
// programs that ended left there, unpacks the archives dropped into it, and lists the level
// folders. Raises FileError when the folder cannot be made or listed; a failing archive is kept
// and reported, and stops neither the other archives nor the listing.
LibraryRefresh RefreshLevelLibrary(const std::filesystem::path& resources);

} // namespace tovi

// Bringing charts into the level library: archives left in the resources folder, a folder chosen
// with the folder picker, and a folder or archive dropped on the window or named on the command
// line. Nothing is written outside the resources folder, and a failed import loses nothing.
#pragma once

#include "engine/Error.hpp"
#include "ui/LevelImportFiles.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tovi {

// The library already holds a level of the name an import would give; nothing was changed.
class LevelExistsError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "LevelExistsError"; }
};

// An archive in the resources folder that could not be unpacked, and why; it is kept.
struct ArchiveProblem {
    std::filesystem::path archive;
    std::string message;
};

struct UnpackedArchives {
    // The level folders unpacked into, in the order of their archives.
    std::vector<std::filesystem::path> levels;
    std::vector<ArchiveProblem> problems;
};

// Unpacks every file directly in the resources folder whose trimmed name ends with ".zip" or
// ".pez" (case-sensitive), in name order, into its level folder, and deletes it. The folder of
// "pack.zip" is "pack" (every ".zip" is taken out of the name), that of "pack.pez" is "pack".
// An archive is unwrapped as ImportIntoLibrary unwraps it (a folder alone in it is the level). One
// whose folder is not there yet is laid out as an import lays it out (a pack's files at the root
// are named by its title while that name is free), whole or not at all; one whose folder is there
// adds to it, also whole or not at all. A folder that is a symbolic link is never unpacked into.
// An archive that fails (ZipError, FileError, LevelExistsError) is kept and reported, and the
// others are unpacked all the same. Raises FileError only when the folder cannot be listed.
UnpackedArchives UnpackArchivesInLibrary(const std::filesystem::path& resourcesFolder);

// Moves the chosen folder into the resources folder under its own name and logs
// "Move " + chosen + " tp " + resources. Across file systems the folder is copied, the copy
// checked and put in place, and only then the original removed. Returns the level folder.
// Raises LevelExistsError when the name is taken, FileError otherwise; on failure the original
// is untouched.
std::filesystem::path MoveFolderIntoLibrary(const std::filesystem::path& chosenFolder,
                                            const std::filesystem::path& resourcesFolder,
                                            const LevelFileOperations& files = DefaultLevelFileOperations());

// A folder is copied in under its name; a ".zip" or ".pez" file (any case) is unpacked into a new
// level folder named after it without the suffix, and when it holds exactly one folder and no
// files, that folder's contents are the level. A ".pez" with its files at the root whose pack
// info gives a title is named by the title instead (SafeFolderName), unless a level of that name
// is there and the archive's name is free. A folder or .zip holding a resource pack goes to the
// skins library instead (ImportSkin), and the path returned is the skin's. The original always stays. The
// level appears whole or not at all. Returns the level folder. Raises LevelExistsError when the name is
// taken, ZipError for an archive that cannot be unpacked, FileError otherwise.
std::filesystem::path ImportIntoLibrary(const std::filesystem::path& source,
                                        const std::filesystem::path& resourcesFolder,
                                        const LevelFileOperations& files = DefaultLevelFileOperations());

// What the player is told of a level just imported, which stays in the library either way: why it
// cannot be played (the player may mend it), and the other levels of the library whose chart has
// the same digest. Empty for a path that is not a level folder of the library.
std::vector<std::string> CheckImportedLevel(const std::filesystem::path& level,
                                            const std::filesystem::path& resourcesFolder);

} // namespace tovi

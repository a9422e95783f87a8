// Bringing charts into the level library: archives left in the resources folder, a folder chosen
// with the folder picker, and a folder or archive dropped on the window or named on the command
// line. Nothing is written outside the resources folder, and a failed import loses nothing.
#pragma once

#include "engine/Error.hpp"
#include "ui/LevelImportFiles.hpp"

#include <filesystem>
#include <vector>

namespace tovi {

// The library already holds a level of the name an import would give; nothing was changed.
class LevelExistsError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "LevelExistsError"; }
};

// Unpacks every file directly in the resources folder whose trimmed name ends with ".zip" or
// ".pez" (case-sensitive), in name order, into its level folder, and deletes it. The folder of
// "pack.zip" is "pack" (every ".zip" is taken out of the name), that of "pack.pez" is "pack".
// A ".pez" whose folder is not there yet is laid out as ImportIntoLibrary lays it out (a folder
// alone is the level, files at the root are named by the pack's title while that name is free).
// An archive that fails stops the step with its error (ZipError, FileError, LevelExistsError)
// and is kept.
// Returns the level folders unpacked into.
std::vector<std::filesystem::path> UnpackArchivesInLibrary(const std::filesystem::path& resourcesFolder);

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

} // namespace tovi

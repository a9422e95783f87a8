// The file work under chart import: renames that never replace, folder copies that are checked
// against their original, and the temporary folders imports are built in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tovi {

// The two operations whose failures decide whether an import can lose data; tests replace them
// to fail the way a second file system or a full disk would.
class LevelFileOperations {
public:
    virtual ~LevelFileOperations() = default;

    // Renames `from` to `to`, never replacing anything at `to`; the system's error otherwise
    // (EXDEV across file systems, EEXIST when `to` is taken).
    virtual std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) const;

    // Copies a regular file to the new file `to`, which must not exist (a link there is never
    // written through); raises FileError with the system's reason ("No space left on device").
    virtual void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) const;
};

const LevelFileOperations& DefaultLevelFileOperations();

// Copies the contents of `from` into the existing folder `to`, then reads both back and compares
// every file's size and bytes. Symbolic links and special files are skipped (and logged): a link
// is never followed out of the folder. Raises FileError.
void CopyFolderChecked(const std::filesystem::path& from, const std::filesystem::path& to,
                       const LevelFileOperations& files);

// Moves everything in `from` into the folder `into`: what is not there yet is renamed in, folders
// there already are filled in the same way, and files there are replaced. A symbolic link in
// `into` is never moved into or replaced, and a file where a folder goes (or the reverse) stops
// the move before anything is moved. Both folders are on the same file system. Raises FileError.
void MoveContentsInto(const std::filesystem::path& from, const std::filesystem::path& into);

// A new folder inside the library that an import is built in, named so the level list can leave it
// out and so that it tells which process is building it, and removed with whatever is left in it
// unless it was renamed into place.
class ImportTemporaryFolder {
public:
    explicit ImportTemporaryFolder(const std::filesystem::path& resourcesFolder);
    ~ImportTemporaryFolder();
    ImportTemporaryFolder(const ImportTemporaryFolder&) = delete;
    ImportTemporaryFolder& operator=(const ImportTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether a folder name in the library belongs to an import still being built.
bool IsImportTemporaryName(std::string_view folderName);

// Removes the temporary folders that imports of processes that have ended (killed, crashed) left
// in the library; those of running imports stay. Returns how many went.
size_t RemoveLeftoverImports(const std::filesystem::path& resourcesFolder);

} // namespace tovi

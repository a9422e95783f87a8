// The folder an archive is unpacked into, reached through descriptors so that no entry can leave
// it: folders are made and entered one name at a time, a symbolic link met below the folder is
// refused rather than followed, and a file is always made anew (an existing one is replaced,
// never written through).
#pragma once

#include "engine/FileDescriptor.hpp"

#include <filesystem>
#include <span>
#include <string>

namespace tovi {

class ZipTargetFolder {
public:
    // Creates the folder (and its parents) when missing, and opens it. The folder itself may not
    // be a symbolic link. Raises FileError.
    explicit ZipTargetFolder(const std::filesystem::path& folder);

    // Makes each of `folders` below the target, the first outermost, entering those that exist;
    // returns the innermost. `shown` names the entry in messages.
    FileDescriptor MakeFolders(std::span<const std::string> folders, const std::string& shown) const;

    // A new, empty file `name` in `folder`; a file already there is removed first.
    FileDescriptor CreateFile(const FileDescriptor& folder, const std::string& name,
                              const std::string& shown) const;

    // Writes all of `data`; raises FileError.
    static void WriteAll(const FileDescriptor& file, std::span<const char> data, const std::string& shown);
    // Closes the file, raising FileError when the system reports the data as not written.
    static void Close(FileDescriptor file, const std::string& shown);

private:
    FileDescriptor root_;
};

} // namespace tovi

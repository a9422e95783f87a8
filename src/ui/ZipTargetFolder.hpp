// The folder an archive is unpacked into, reached through descriptors so that no entry can leave
// it: folders are made and entered one name at a time, a symbolic link met below the folder is
// refused rather than followed, and a file is always made anew (an existing one is replaced,
// never written through).
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace tovi {

// An open file or folder, closed when the object goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    int Release() noexcept;

private:
    int fd_{-1};
};

class ZipTargetFolder {
public:
    // Creates the folder (and its parents) when missing, and opens it. Raises FileError.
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

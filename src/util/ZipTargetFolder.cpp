/*
 * Creates the target folder and writes files below it through directory descriptors. The
 * constructor opens the root; for each entry, MakeFolders walks down from it and returns the
 * innermost folder, CreateFile makes the file there, WriteAll fills it and Close ends it. Each
 * step resolves a single name against an open descriptor with O_NOFOLLOW, so swapping a folder for
 * a link midway does not redirect the walk. Names must therefore be single segments, as
 * ParseZipEntryName yields them.
 */
#include "util/ZipTargetFolder.hpp"

#include "engine/Error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {
namespace {

// Reads errno at the moment of the call; where another system call comes in between, the callers
// save errno first.
std::string Reason() {
    return std::strerror(errno);
}

// What stands at `name` in `folder` without following a link: 0 when nothing does.
mode_t KindAt(int folder, const std::string& name) {
    // A failed lookup for other reasons also gives 0, so callers treat 0 as "unknown" and fall
    // back to the system's message.
    struct stat info {};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    return info.st_mode & S_IFMT;
}

} // namespace

ZipTargetFolder::ZipTargetFolder(const std::filesystem::path& folder) {
    // The folder's own name is made here or checked; the folders around it are the caller's.
    std::filesystem::path own = folder;
    // "levels/a/" becomes "levels/a": with a trailing slash the system would follow a link at that
    // name in spite of O_NOFOLLOW. The root "/" has no relative part and stays as it is.
    if (!own.has_filename() && own.has_relative_path()) {
        own = own.parent_path();
    }
    std::error_code error;
    if (own.has_parent_path()) {
        std::filesystem::create_directories(own.parent_path(), error);
    }
    if (error) {
        throw FileError("cannot create the folder " + own.parent_path().string() + ": " + error.message());
    }
    // EEXIST says only that something has the name; O_DIRECTORY and O_NOFOLLOW in the open below
    // then refuse a plain file or a link.
    if (::mkdir(own.c_str(), 0755) != 0 && errno != EEXIST) {
        throw FileError("cannot create the folder " + own.string() + ": " + Reason());
    }
    root_ = FileDescriptor(::open(own.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root_.Get() < 0) {
        // Saved because the lookup in KindAt may overwrite errno.
        const int cause = errno;
        if (KindAt(AT_FDCWD, own.string()) == S_IFLNK) {
            throw FileError("cannot unpack into " + own.string() +
                            ": it is a symbolic link, and nothing is unpacked through a link");
        }
        throw FileError("cannot open the folder " + own.string() + ": " + std::strerror(cause));
    }
}

FileDescriptor ZipTargetFolder::MakeFolders(std::span<const std::string> folders,
                                            const std::string& shown) const {
    // A duplicate, so root_ stays open for the next entry while the caller owns what is returned.
    // With no folders, the result is the target itself.
    FileDescriptor current(::dup(root_.Get()));
    if (current.Get() < 0) {
        throw FileError("cannot unpack " + shown + ": " + Reason());
    }
    for (const std::string& name : folders) {
        // For the folders a and b this makes and opens a in the root, then b in a. A folder that
        // exists is entered like a new one.
        if (::mkdirat(current.Get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            throw FileError("cannot create the folder for " + shown + ": " + Reason());
        }
        FileDescriptor next(
            ::openat(current.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0) {
            const int cause = errno;
            const mode_t kind = KindAt(current.Get(), name);
            if (kind == S_IFLNK) {
                throw FileError("cannot unpack " + shown + ": " + name +
                                " is a symbolic link in the folder, and links are not followed");
            }
            // An existing folder that could not be opened, for want of permission for instance,
            // falls through to the system's message.
            if (kind != 0 && kind != S_IFDIR) {
                throw FileError("cannot unpack " + shown + ": a file named " + name + " is in the way");
            }
            throw FileError("cannot open the folder for " + shown + ": " + std::strerror(cause));
        }
        current = std::move(next);
    }
    return current;
}

FileDescriptor ZipTargetFolder::CreateFile(const FileDescriptor& folder, const std::string& name,
                                           const std::string& shown) const {
    // O_EXCL makes the open fail on anything already bearing the name, links included, so no
    // existing file is opened by accident.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor file(::openat(folder.Get(), name.c_str(), kFlags, 0644));
    if (file.Get() < 0 && errno == EEXIST) {
        const mode_t kind = KindAt(folder.Get(), name);
        if (kind == S_IFLNK) {
            throw FileError("cannot unpack " + shown +
                            ": a symbolic link of that name is in the folder, and "
                            "links are not written through");
        }
        if (kind == S_IFDIR) {
            throw FileError("cannot unpack " + shown + ": a folder of that name is in the way");
        }
        // Replacing rather than truncating: a hard link to a file elsewhere is never written to.
        if (::unlinkat(folder.Get(), name.c_str(), 0) != 0) {
            throw FileError("cannot replace " + shown + ": " + Reason());
        }
        // Still exclusive: if something takes the name between the removal and this call, the open
        // fails instead of writing into it.
        file = FileDescriptor(::openat(folder.Get(), name.c_str(), kFlags, 0644));
    }
    if (file.Get() < 0) {
        throw FileError("cannot create " + shown + ": " + Reason());
    }
    return file;
}

void ZipTargetFolder::WriteAll(const FileDescriptor& file, std::span<const char> data,
                               const std::string& shown) {
    while (!data.empty()) {
        // write may take only part of the data: if 4 of 10 bytes are taken, the loop goes on with
        // the remaining 6. An interrupted call is repeated with the same data.
        const ssize_t written = ::write(file.Get(), data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError("cannot write " + shown + ": " + Reason());
        }
        data = data.subspan(static_cast<size_t>(written));
    }
}

void ZipTargetFolder::Close(FileDescriptor file, const std::string& shown) {
    // Some file systems report a failed write only on closing, so the result is checked. Release
    // gives up the descriptor first, leaving this call the one that closes it.
    if (::close(file.Release()) != 0) {
        throw FileError("cannot write " + shown + ": " + Reason());
    }
}

} // namespace tovi

/*
 * Copies, compares, renames and merges folders on disk, so that a chart reaches the library
 * complete or an error says why not. One walk over folders and plain files drives both the copy
 * and the comparison after it, so the two agree on what is left out. A merge also runs one walk
 * twice, first to find conflicts and then to move. Temporary folders are made inside the library
 * itself, under a prefix by which they are later recognised and cleared. Failures are raised as
 * FileError, except that Rename hands back the error code for its caller to judge.
 */
#include "ui/LevelImportFiles.hpp"

#include "engine/Error.hpp"
#include "engine/FileDescriptor.hpp"
#include "engine/Log.hpp"
#include "engine/ProcessOwnedNames.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The leading dot also keeps these folders out of ListLevelFolders, which passes over names
// starting with one.
constexpr std::string_view kTemporaryPrefix = ".tovi-import-";

// Visits what a copy takes from `from`, outermost first: folders and regular files, each with
// its path relative to `from`. Links and special files go to `skipped`.
template <class Visit, class Skip>
void WalkCopyable(const fs::path& from, Visit&& visit, Skip&& skipped) {
    std::error_code error;
    // A failing step turns the iterator into the end iterator, so the loop ends the same way for a
    // finished walk and a broken one; the check of `error` after the loop tells them apart.
    fs::recursive_directory_iterator walk(from, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // The status of the entry itself, not of what it points to: a link to a folder must count
        // as a link here and go to `skipped`.
        const fs::file_status status = walk->symlink_status(error);
        if (error) {
            break;
        }
        // With `from` as "/a/pack", the entry "/a/pack/img/x.png" gives "img/x.png", which callers
        // append to either root.
        const fs::path relative = walk->path().lexically_relative(from);
        if (fs::is_directory(status) || fs::is_regular_file(status)) {
            visit(relative, fs::is_directory(status));
        } else {
            skipped(walk->path(), fs::is_symlink(status));
        }
    }
    if (error) {
        throw FileError("cannot read the folder " + from.string() + ": " + error.message());
    }
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) {
        return false;
    }
    std::array<char, 65536> left{};
    std::array<char, 65536> right{};
    // The read that meets the end sets the fail bit too, so the loop stops only after that last
    // short block has been compared. A file of 70000 bytes takes two rounds, of 65536 and 4464
    // bytes.
    while (first && second) {
        first.read(left.data(), left.size());
        second.read(right.data(), right.size());
        if (first.gcount() != second.gcount() ||
            !std::equal(left.begin(), left.begin() + first.gcount(), right.begin())) {
            return false;
        }
    }
    // Both streams must have stopped at their end; one that stopped on a read error does not count
    // as equal.
    return first.eof() && second.eof();
}

// The cheap tests come first: the copy must itself be a plain file, not a link to one, and the
// sizes must agree before any bytes are read.
bool SameFile(const fs::path& original, const fs::path& copy) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(copy, error))) {
        return false;
    }
    const uintmax_t copySize = fs::file_size(copy, error);
    if (error) {
        return false;
    }
    const uintmax_t originalSize = fs::file_size(original, error);
    return !error && copySize == originalSize && SameBytes(original, copy);
}

// Walks the original and looks up each entry at the same relative path in the copy. Links and
// special files are ignored without a message, since the copying walk has already logged them.
void CheckCopy(const fs::path& from, const fs::path& to) {
    WalkCopyable(
        from,
        [&](const fs::path& relative, bool folder) {
            std::error_code error;
            const bool matches = folder ? fs::is_directory(fs::symlink_status(to / relative, error))
                                        : SameFile(from / relative, to / relative);
            if (!matches) {
                throw FileError("the copy of " + relative.string() + " does not match the original");
            }
        },
        [](const fs::path&, bool) {});
}

} // namespace

std::error_code LevelFileOperations::Rename(const fs::path& from, const fs::path& to) const {
    // The kernel checks the target and renames in one step, so nothing that appears at `to` in
    // between can be replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    // Only EINVAL leads to the fallback below. Other errors, such as EEXIST or EXDEV, are the
    // answer the caller needs and go back unchanged.
    if (errno != EINVAL) {
        return {errno, std::generic_category()};
    }
    // A file system without no-replace renames: check first, then rename.
    std::error_code error;
    // Asking about the link itself makes even a dangling link at `to` count as taken; fs::rename
    // would replace it.
    if (fs::exists(fs::symlink_status(to, error))) {
        return std::make_error_code(std::errc::file_exists);
    }
    fs::rename(from, to, error);
    return error;
}

void LevelFileOperations::CopyFile(const fs::path& from, const fs::path& to) const {
    const auto fail = [&](int cause) {
        throw FileError("cannot copy " + from.string() + " into the library: " + std::strerror(cause));
    };
    // A FIFO put where a file was a moment ago must not hang the copy.
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // The open descriptor is examined rather than the path, so the type check applies to the very
    // file that is read below.
    if (source.Get() < 0 || ::fstat(source.Get(), &info) != 0) {
        fail(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError("cannot copy " + from.string() + ": it is not a plain file");
    }
    // O_EXCL makes the open fail when anything, a link included, already has this name.
    FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (copy.Get() < 0) {
        fail(errno);
    }
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(source.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(errno);
        }
        if (got == 0) {
            break;
        }
        // A write may take fewer bytes than offered: if 40000 of 65536 go out, the next round
        // offers the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(copy.Get(), buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0) {
                fail(errno);
            }
            done += put;
        }
    }
    // Closed by hand because some file systems report a failed write only at close, and the result
    // has to be checked before the copy counts as done.
    if (::close(copy.Release()) != 0) {
        fail(errno);
    }
}

// The one instance is made on the first call and lives until the program ends, so the reference
// can serve as a default argument.
const LevelFileOperations& DefaultLevelFileOperations() {
    static const LevelFileOperations operations;
    return operations;
}

// The folder `to` must exist already. The walk names a folder before its contents, so each parent
// has been made by the time a file or subfolder goes into it.
void CopyFolderChecked(const fs::path& from, const fs::path& to, const LevelFileOperations& files) {
    WalkCopyable(
        from,
        [&](const fs::path& relative, bool folder) {
            if (!folder) {
                files.CopyFile(from / relative, to / relative);
                return;
            }
            // Made here, never entered when something else is already there.
            if (::mkdir((to / relative).c_str(), 0755) != 0) {
                throw FileError("cannot create the folder " + (to / relative).string() + ": " +
                                std::strerror(errno));
            }
        },
        [](const fs::path& path, bool link) {
            Log::Warning((link ? "Skipped the symbolic link " : "Skipped the special file ") + path.string() +
                         ": only folders and plain files are copied into the library");
        });
    // Checked only once everything is copied, in a second walk that reads the files on both sides
    // again.
    CheckCopy(from, to);
}

namespace {

// Visits what MoveContentsInto does with each entry of `from`, outermost first, raising the
// errors that stop it; `move` is called for what is moved or replaced whole.
template <class Move>
void WalkMove(const fs::path& from, const fs::path& into, Move&& move) {
    std::error_code error;
    for (fs::directory_iterator entry(from, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const fs::path name = entry->path().filename();
        const fs::path target = into / name;
        std::error_code kind;
        // Not following links here lets a link in the target be recognised and refused below, even
        // when it points to a folder or to nothing.
        const fs::file_status there = fs::symlink_status(target, kind);
        const bool folder = fs::is_directory(entry->symlink_status(kind));
        if (!fs::exists(there)) {
            // Nothing has this name yet, so a folder goes over whole with all beneath it and is
            // not descended into.
            move(entry->path(), target, false);
        } else if (fs::is_symlink(there)) {
            throw FileError("cannot unpack " + name.string() + ": " + target.string() +
                            " is a symbolic link in the folder, and links are not followed");
        } else if (folder && fs::is_directory(there)) {
            // Only the contents are handled when both sides are folders. If `into` has "img" and
            // `from` has "img/a.png", just "a.png" is moved and the emptied source "img" stays
            // behind.
            WalkMove(entry->path(), target, move);
        } else if (!folder && fs::is_regular_file(there)) {
            move(entry->path(), target, true);
        } else {
            throw FileError("cannot unpack " + name.string() + ": " + (folder ? "a file" : "a folder") +
                            " of that name is in the way in " + into.string());
        }
    }
    if (error) {
        throw FileError("cannot read the folder " + from.string() + ": " + error.message());
    }
}

} // namespace

void MoveContentsInto(const fs::path& from, const fs::path& into) {
    // Every conflict is found before anything moves.
    WalkMove(from, into, [](const fs::path&, const fs::path&, bool) {});
    // The same walk again, now with a real move. Replacing a file needs a plain rename; a name
    // that was free goes through the no-replace rename, so something that has turned up there
    // since is reported, not overwritten.
    WalkMove(from, into, [](const fs::path& source, const fs::path& target, bool replace) {
        std::error_code error;
        if (replace) {
            fs::rename(source, target, error);
        } else {
            error = DefaultLevelFileOperations().Rename(source, target);
        }
        if (error) {
            throw FileError("cannot put " + target.string() + " in place: " + error.message());
        }
    });
}

ImportTemporaryFolder::ImportTemporaryFolder(const fs::path& resourcesFolder) {
    std::string pattern = (resourcesFolder / (OwnedNamePrefix(kTemporaryPrefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's in place, which is why the pattern is a
    // mutable string and becomes the path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileError("cannot create a folder in the library " + resourcesFolder.string() + ": " +
                        std::generic_category().message(errno));
    }
    path_ = pattern;
    // mkdtemp keeps the folder private; a level folder is readable like any other.
    ::chmod(path_.c_str(), 0755);
}

// After a rename into place the old path no longer exists and there is nothing to remove. Errors
// are dropped because a destructor must not throw.
ImportTemporaryFolder::~ImportTemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Tests the shared prefix alone, so folders built by other processes match as well.
bool IsImportTemporaryName(std::string_view folderName) {
    return folderName.starts_with(kTemporaryPrefix);
}

size_t RemoveLeftoverImports(const fs::path& resourcesFolder) {
    // The prefix must be the one the constructor builds names from, or leftovers would not be
    // found.
    const size_t removed = RemoveLeftoversOfEndedProcesses(resourcesFolder, kTemporaryPrefix);
    if (removed > 0) {
        Log::Info("Removed " + std::to_string(removed) + " unfinished import" + (removed == 1 ? "" : "s") +
                  " left in " + resourcesFolder.string() + " by programs that ended");
    }
    return removed;
}

} // namespace tovi

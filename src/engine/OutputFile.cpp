/*
 * Replaces a file by writing a temporary beside it and renaming that over the destination. The
 * constructor settles the destination and opens the temporary, Write appends to it, and Commit
 * syncs, closes and renames it, after which the object takes no more bytes. descriptor_ and
 * temporary_ hold the state between these calls: while temporary_ is not empty, Discard has a name
 * to unlink, whether a failure or the destructor calls it. Errors leave through Fail as a
 * FileError naming the path as the caller gave it.
 */
#include "engine/OutputFile.hpp"

#include "engine/Error.hpp"
#include "engine/InputFile.hpp"
#include "engine/ProcessOwnedNames.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

std::string Reason(int error) {
    return std::strerror(error);
}

// Sixteen hex digits, zero-padded, plus the terminator fill the 17 chars. A generator per thread
// needs no lock.
std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(generator()));
    return text.data();
}

void SyncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

OutputFile::OutputFile(const fs::path& target) : target_(target), destination_(target) {
    if (const std::optional<std::string> why = WhyNotARegularFile(target)) {
        Fail(*why);
    }
    std::error_code ec;
    // A rename over the link itself would replace the link, so the destination becomes the file it
    // leads to, and the temporary is made in that file's folder.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        destination_ = fs::canonical(target, ec);
        if (ec) {
            Fail(ec.message());
        }
    }
    struct stat node {};
    // A zero mode stands for "no file there yet" in the rest of the constructor.
    if (::stat(destination_.c_str(), &node) != 0) {
        node.st_mode = 0;
    }
    fs::path folder = destination_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // The new file keeps a replaced file's permissions; otherwise the usual ones less the umask.
    const mode_t mode = node.st_mode != 0 ? (node.st_mode & 0777) : 0666;
    // O_EXCL fails with EEXIST when the name is taken, and only then is another random suffix
    // tried; other errors end the loop at once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const fs::path candidate = folder / (OwnedNamePrefix(kOutputFilePrefix) + RandomSuffix() + "." +
                                             destination_.filename().string() + ".part");
        descriptor_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor_ >= 0) {
            temporary_ = candidate;
            // open takes the umask off the mode: replacing a 0666 file under umask 022 would give
            // 0644, so the old bits are set again explicitly.
            if (node.st_mode != 0) {
                ::fchmod(descriptor_, mode);
            }
            return;
        }
        if (errno != EEXIST) {
            Fail(Reason(errno));
        }
    }
    Fail("no free name for a temporary file in " + folder.string());
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Fail(const std::string& reason) const {
    throw FileError("cannot write " + target_.string() + ": " + reason);
}

void OutputFile::Discard() noexcept {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void OutputFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked: of 10 bytes with 4 taken, the remaining 6 go
        // round again. EINTR means nothing was written, so the same bytes are retried.
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved first, because the close and unlink in Discard may change errno.
            const int error = errno;
            Discard();
            Fail(Reason(error));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void OutputFile::Commit() {
    // Reached by a second Commit, or by one after a Write that failed and discarded the temporary.
    if (descriptor_ < 0) {
        Fail("the file was already finished");
    }
    // The data is synced before the rename, so that a crash cannot leave the target's name on a
    // file whose bytes never reached the disk.
    if (::fsync(descriptor_) != 0 || ::close(descriptor_) != 0) {
        const int error = errno;
        descriptor_ = -1;
        Discard();
        Fail(Reason(error));
    }
    descriptor_ = -1;
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const int error = errno;
        Discard();
        Fail(Reason(error));
    }
    // The temporary's name is gone now; clearing it leaves Discard nothing to unlink.
    temporary_.clear();
    // Syncing the folder makes the rename itself last through a crash. Its failure is not
    // reported, as the target is already replaced.
    SyncFolder(destination_.parent_path().empty() ? fs::path(".") : destination_.parent_path());
}

std::optional<std::string> WhyNotARegularFile(const fs::path& path) {
    struct stat node {};
    if (::lstat(path.c_str(), &node) != 0) {
        // A missing parent folder gives ENOENT too; that case surfaces later, when the temporary
        // cannot be opened.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return Reason(errno);
    }
    // lstat described the link itself; stat overwrites node with what it leads to, so the check
    // below judges that instead.
    if (S_ISLNK(node.st_mode) && ::stat(path.c_str(), &node) != 0) {
        if (errno == ENOENT) {
            return "it is a symbolic link that leads nowhere";
        }
        return Reason(errno);
    }
    if (!S_ISREG(node.st_mode)) {
        return NodeKind(node.st_mode);
    }
    return std::nullopt;
}

void WriteFileWhole(const fs::path& target, std::string_view bytes) {
    OutputFile file(target);
    file.Write(bytes);
    file.Commit();
}

size_t RemoveOutputLeftovers(const fs::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    return RemoveLeftoversOfEndedProcesses(folder.empty() ? fs::path(".") : folder, kOutputFilePrefix);
}

bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // File systems without the flag: a hard link is made only where no name is, then the old
    // name goes.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    // If the hard link was tried, errno is now from link, so a name already at the new place still
    // gives false instead of an exception.
    if (errno == EEXIST) {
        return false;
    }
    throw FileError("cannot move " + from.string() + " to " + to.string() + ": " + Reason(errno));
}

} // namespace tovi

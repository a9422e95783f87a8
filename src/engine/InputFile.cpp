/*
 * Opens a regular file for reading and owns its descriptor until it is destroyed or moved from.
 * The constructor examines the path before opening and the descriptor afterwards, and throws a
 * FileError with the path unless both show a regular file. Read and Rewind then share the
 * descriptor's one position. A descriptor of -1 means that nothing is held, and the destructor
 * leaves it alone.
 */
#include "engine/InputFile.hpp"

#include "engine/Error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tovi {
namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* verb, const std::string& reason) {
    throw FileError(std::string(verb) + " " + path.string() + ": " + reason);
}

} // namespace

std::string NodeKind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a folder";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO (named pipe)";
    }
    if (S_ISCHR(mode)) {
        return "it is a character device";
    }
    if (S_ISBLK(mode)) {
        return "it is a block device";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket";
    }
    return "it is not a regular file";
}

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    // Told apart before opening, so that a device is never opened at all.
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0) {
        Fail(path, "cannot open", std::strerror(errno));
    }
    if (!S_ISREG(node.st_mode)) {
        Fail(path, "cannot read", NodeKind(node.st_mode));
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place since the stat,
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started by exec.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) {
        Fail(path, "cannot open", std::strerror(errno));
    }
    // What was opened may not be what was looked at a moment before.
    if (::fstat(descriptor_, &node) != 0 || !S_ISREG(node.st_mode)) {
        // The destructor does not run for a constructor that throws, so the descriptor has to be
        // closed here before Fail.
        const std::string kind = NodeKind(node.st_mode);
        ::close(descriptor_);
        descriptor_ = -1;
        Fail(path, "cannot read", kind);
    }
    size_ = static_cast<uintmax_t>(node.st_size);
    // A regular file's reads wait for the disk as they should.
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        path_ = std::move(other.path_);
        // The source is left with -1, so that only one of the two objects closes the descriptor.
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
    }
    return *this;
}

size_t InputFile::Read(char* into, size_t room) {
    size_t got = 0;
    // One read may return less than asked. With room for 100, an 80-byte file may come as 60, 20
    // and then 0, which ends the loop with 80.
    while (got < room) {
        const ssize_t n = ::read(descriptor_, into + got, room - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(path_, "cannot read", std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return got;
}

void InputFile::Rewind() {
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) {
        Fail(path_, "cannot read", std::strerror(errno));
    }
}

} // namespace tovi

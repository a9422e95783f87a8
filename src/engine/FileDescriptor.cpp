/*
 * Closes an owned descriptor once and passes it on by moves, with -1 standing for none.
 */
#include "engine/FileDescriptor.hpp"

#include <unistd.h>

namespace tovi {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        // `other` is left at -1, so its destructor does not close the same descriptor again.
        fd_ = other.Release();
    }
    return *this;
}

int FileDescriptor::Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace tovi

// Some pictures show a folder's name or path, so their tests use a fixed folder under the temp
// directory. Another run of the same tests at the same time (a second checkout, say) would share
// it; this lock, held for the test, makes such runs take turns.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tovi::fixtures {

class FixedFolderLock {
public:
    explicit FixedFolderLock(const std::filesystem::path& folder)
        : fd_(::open((folder.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~FixedFolderLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FixedFolderLock(const FixedFolderLock&) = delete;
    FixedFolderLock& operator=(const FixedFolderLock&) = delete;

private:
    int fd_;
};

} // namespace tovi::fixtures

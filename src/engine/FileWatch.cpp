/*
 * Follows a whole folder tree through one non-blocking inotify queue. Watch opens the queue and
 * WatchTree walks the folders, recording each watch number with its relative path in folders_;
 * TakeChanges later drains the queue and uses that map to turn events into paths. Folder events
 * also change the map while draining, through WatchTree and Unwatch, so events must be handled in
 * queue order.
 */
#include "engine/FileWatch.hpp"

#include <array>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace tovi {
namespace {

// Also tells finished from unfinished in TakeChanges: IN_CREATE and IN_MODIFY stay out because the
// writer may still hold the file open.
constexpr uint32_t kFinishedMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;
constexpr uint32_t kMask = kFinishedMask | IN_CREATE | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string Join(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

} // namespace

FileWatch::~FileWatch() {
    Stop();
}

// Closing the inotify descriptor drops its watches too, so the map has to be emptied with it: a
// new queue numbers its watches afresh.
void FileWatch::Stop() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    folders_.clear();
    overflowed_ = false;
    rootGone_ = false;
}

bool FileWatch::Watch(const std::filesystem::path& folder) {
    Stop();
    folder_ = folder;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    // No list is passed, so files already there are not told as changes. An empty map afterwards
    // means the root itself could not be watched.
    WatchTree("", nullptr);
    if (folders_.empty()) {
        Stop();
        return false;
    }
    return true;
}

void FileWatch::WatchTree(const std::string& relative, std::vector<FileChange>* found) {
    const std::filesystem::path path = relative.empty() ? folder_ : folder_ / relative;
    const int watch = ::inotify_add_watch(fd_, path.c_str(), kMask);
    if (watch < 0) {
        // Gone again already, or no watches left: what is inside goes unseen.
        return;
    }
    // The watch is set before the listing, so a file made in between is not missed, though it may
    // be told twice.
    folders_[watch] = relative;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        const std::string name = Join(relative, entry.path().filename().c_str());
        // Linked folders are not entered, which keeps a link to a parent from looping the walk.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            WatchTree(name, found);
        } else if (found != nullptr) {
            found->push_back({name, true});
        }
    }
}

void FileWatch::Unwatch(const std::string& relative) {
    // The slash keeps neighbours apart: for "a", "a/b" goes and "ab" stays.
    const std::string inside = relative + "/";
    std::erase_if(folders_, [&](const auto& entry) {
        if (entry.second != relative && !entry.second.starts_with(inside)) {
            return false;
        }
        ::inotify_rm_watch(fd_, entry.first);
        return true;
    });
}

std::vector<FileChange> FileWatch::TakeChanges() {
    std::vector<FileChange> changes;
    if (fd_ < 0) {
        return changes;
    }
    alignas(inotify_event) std::array<char, 16384> buffer{};
    while (true) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got <= 0) {
            // EAGAIN: nothing more queued.
            break;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof(inotify_event);
            // len counts the name's padding as well: with len 16 the next event starts 32 bytes
            // on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // Kept across calls; only Stop clears it.
                overflowed_ = true;
                continue;
            }
            const auto folder = folders_.find(event.wd);
            // Events still queued for a watch that Unwatch removed end up here.
            if (folder == folders_.end()) {
                continue;
            }
            if ((event.mask & IN_IGNORED) != 0) {
                folders_.erase(folder);
                continue;
            }
            if (event.len == 0 || name[0] == '\0') {
                // The watched folder itself was removed or moved away (a folder inside tells of
                // that through its parent's event).
                if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0 && folder->second.empty()) {
                    rootGone_ = true;
                    changes.push_back({"", true});
                }
                continue;
            }
            // Built before WatchTree runs, since its inserts can invalidate the `folder` iterator.
            const std::string relative = Join(folder->second, name);
            if ((event.mask & IN_ISDIR) != 0) {
                if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                    changes.push_back({relative, true});
                    // What was put in before its watch began is told as it is found.
                    WatchTree(relative, &changes);
                    continue;
                } else if ((event.mask & IN_MOVED_FROM) != 0) {
                    // Moved elsewhere, it keeps its watches: they would tell of another place.
                    Unwatch(relative);
                }
                changes.push_back({relative, true});
                continue;
            }
            changes.push_back({relative, (event.mask & kFinishedMask) != 0});
        }
    }
    return changes;
}

} // namespace tovi

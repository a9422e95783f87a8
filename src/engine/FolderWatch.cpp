/*
 * Collects changes one level deep from a single non-blocking inotify queue. Watch sets one watch
 * on the folder, kept in root_, and one on each visible folder directly inside, kept in inside_
 * with its name. TakeChanges drains the queue and reduces events to the names of top-level
 * entries: events on root_ carry that name, the others take it from inside_.
 */
#include "engine/FolderWatch.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Writes are followed too, so that a copy still running keeps counting as a change.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                             IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// An empty name counts as hidden, which drops events on the watched folder itself, such as
// IN_ATTRIB, that come without one.
bool Hidden(std::string_view name) {
    return name.empty() || name.front() == '.';
}

void Note(FolderChanges& changes, const std::string& name) {
    changes.any = true;
    if (std::find(changes.names.begin(), changes.names.end(), name) == changes.names.end()) {
        changes.names.push_back(name);
    }
}

} // namespace

FolderWatch::~FolderWatch() {
    Stop();
}

void FolderWatch::Stop() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    root_ = -1;
    inside_.clear();
}

bool FolderWatch::Watch(const fs::path& folder) {
    Stop();
    folder_ = folder;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    // Set before the listing below, so a folder made meanwhile is found by one or the other. Only
    // this watch decides the result; a folder inside that cannot be watched is passed over.
    root_ = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (root_ < 0) {
        Stop();
        return false;
    }
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code kind;
        if (entry->is_directory(kind)) {
            WatchInside(entry->path().filename().string());
        }
    }
    return true;
}

void FolderWatch::WatchInside(const std::string& name) {
    if (Hidden(name)) {
        return;
    }
    // A folder seen again (renamed back, made anew) keeps its one watch.
    const int watch = ::inotify_add_watch(fd_, (folder_ / name).c_str(), kEvents | IN_ONLYDIR);
    // After a rename from "a" to "b" the same number comes back, and overwriting its name makes
    // later events count for "b".
    if (watch >= 0) {
        inside_[watch] = name;
    }
}

FolderChanges FolderWatch::TakeChanges() {
    FolderChanges changes;
    if (fd_ < 0) {
        return changes;
    }
    alignas(inotify_event) std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        // A signal cut the read short; the queue may still hold events.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const std::string name =
                event.len > 0 ? std::string(buffer.data() + at + sizeof event) : std::string();
            at += static_cast<ssize_t>(sizeof event + event.len);
            // Must come before the root_ test: an overflow event carries watch -1, which root_
            // also holds once its watch is gone.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                changes.any = true;
                changes.overflowed = true;
                continue;
            }
            if (event.wd == root_) {
                if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                    changes.any = true;
                    if ((event.mask & IN_IGNORED) != 0) {
                        root_ = -1;
                    }
                    continue;
                }
                if (Hidden(name)) {
                    continue;
                }
                // Files put in before this watch began raise no events of their own, but the
                // folder's name is noted either way.
                if ((event.mask & IN_ISDIR) != 0 && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                    WatchInside(name);
                }
                Note(changes, name);
                continue;
            }
            const auto inside = inside_.find(event.wd);
            if (inside == inside_.end()) {
                continue;
            }
            // The folder itself is gone or renamed: its entry in the watched folder says so too.
            if ((event.mask & IN_IGNORED) != 0) {
                inside_.erase(inside);
                continue;
            }
            // A write to "song/a.ogg" is noted as "song"; names inside are not tested by Hidden,
            // so dot files there count too.
            Note(changes, inside->second);
        }
    }
    return changes;
}

} // namespace tovi

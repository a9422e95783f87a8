// File systems that fail as disks do, made for one test: a small tmpfs that can be filled, and a
// read-only view of a folder. Making them needs root and mount permission; without either the
// mount says why, so the test can skip with that message. Also: running a piece of a test as
// another user, for permission problems, which root would never meet.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovi::testing_support {

class ScratchMount {
public:
    // A tmpfs of `megabytes` at `at` (made when absent).
    static ScratchMount Tmpfs(const std::filesystem::path& at, int megabytes) {
        ScratchMount mount(at);
        const std::string options = "size=" + std::to_string(megabytes) + "m";
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            mount.problem_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        } else {
            mount.mounted_ = true;
        }
        return mount;
    }

    // `folder` seen read-only at `at`.
    static ScratchMount ReadOnlyView(const std::filesystem::path& folder, const std::filesystem::path& at) {
        ScratchMount mount(at);
        if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            mount.problem_ = std::string("cannot bind-mount a folder: ") + std::strerror(errno);
            return mount;
        }
        mount.mounted_ = true;
        if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            mount.problem_ = std::string("cannot make a bind mount read-only: ") + std::strerror(errno);
        }
        return mount;
    }

    ScratchMount(ScratchMount&& other) noexcept
        : at_(std::move(other.at_)), mounted_(other.mounted_), problem_(std::move(other.problem_)) {
        other.mounted_ = false;
    }
    ScratchMount& operator=(ScratchMount&&) = delete;
    ~ScratchMount() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }

    // Why the mount could not be made; nothing when it stands.
    const std::optional<std::string>& problem() const { return problem_; }
    const std::filesystem::path& path() const { return at_; }

    // Fills what is left of the file system with one file.
    void Fill() const {
        std::ofstream filler(at_ / ".filler", std::ios::binary);
        const std::string block(1 << 16, '\0');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    void Unfill() const {
        std::error_code ec;
        std::filesystem::remove(at_ / ".filler", ec);
    }

private:
    explicit ScratchMount(std::filesystem::path at) : at_(std::move(at)) {
        std::error_code ec;
        std::filesystem::create_directories(at_, ec);
        if (::geteuid() != 0) {
            problem_ = "not root";
        }
    }

    std::filesystem::path at_;
    bool mounted_{false};
    std::optional<std::string> problem_;
};

// The user nobody stands for a player without permission; only root can become it.
inline constexpr uid_t kNobody = 65534;

// Runs `check` in a child process as the user nobody; its answer (empty when all went as
// expected, else what went wrong), or why the child could not run as nobody.
inline std::string RunAsNobody(const std::function<std::string()>& check) {
    if (::geteuid() != 0) {
        return "skip: not root";
    }
    int channel[2];
    if (::pipe(channel) != 0) {
        return "skip: no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string answer;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            answer = "skip: cannot become nobody";
        } else {
            answer = check();
        }
        const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        _exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the child run as nobody did not finish";
    }
    return answer;
}

} // namespace tovi::testing_support

/*
 * Starts a program with its output and error streams on pipes and gathers both on a separate
 * thread. The constructor spawns the child and hands the read ends to Wait, which closes them,
 * reaps the child, fills outcome_ and last of all sets finished_. Callers poll finished() or
 * outcome(). A failed start sets finished_ without a thread and leaves outcome_ at its defaults.
 */
#include "ui/ChildProcess.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tovi {
namespace {

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

bool ChildProcess::Exists(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || program.empty() || program.find('/') != std::string::npos) {
        return false;
    }
    const std::string folders(path);
    size_t start = 0;
    // The last folder ends at the size of the text, which puts start one past it and ends the
    // loop. For "/bin:/usr/bin" the folders span 0 to 4 and 5 to 13.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

ChildProcess::ChildProcess(std::vector<std::string> arguments) {
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // O_CLOEXEC closes the original pipe ends in the child when the program starts, while the
    // copies made by dup2 stay open as its standard streams.
    if (arguments.empty() || pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
        CloseFd(output[0]);
        CloseFd(output[1]);
        finished_ = true;
        return;
    }
    std::vector<char*> argv;
    // argv points into the strings of arguments, so they must stay alive and unchanged until the
    // spawn call returns.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int started = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the pipes would never reach end of file and Wait
    // would not finish.
    CloseFd(output[1]);
    CloseFd(errors[1]);
    if (started != 0) {
        pid_ = -1;
        CloseFd(output[0]);
        CloseFd(errors[0]);
        finished_ = true;
        return;
    }
    waiter_ = std::thread([this, out = output[0], err = errors[0]] { Wait(out, err); });
}

ChildProcess::~ChildProcess() {
    if (waiter_.joinable()) {
        if (!finished_) {
            kill(pid_, SIGTERM);
        }
        // Destroying a joinable std::thread ends the program, so the join is needed even when Wait
        // has already returned.
        waiter_.join();
    }
}

void ChildProcess::Wait(int outputFd, int errorFd) {
    std::string output;
    std::string errors;
    // Both pipes are watched together, because a child blocked on one full pipe would never close
    // the other.
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (pollfd& fd : fds) {
            // poll ignores negative descriptors, so a closed stream can keep its slot. Testing for
            // nonzero revents lets a hang-up reach read too, which then reports the end with 0.
            if (fd.fd < 0 || fd.revents == 0) {
                continue;
            }
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            if (got > 0) {
                (&fd == &fds[0] ? output : errors).append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fd.fd);
                fd.fd = -1;
                --open;
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    {
        const std::lock_guard guard(lock_);
        outcome_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome_.output = std::move(output);
        outcome_.errors = std::move(errors);
    }
    // This comes after outcome_ is complete, because outcome() takes the flag as the sign that the
    // result can be copied.
    finished_ = true;
}

std::optional<ChildProcess::Outcome> ChildProcess::outcome() const {
    if (!finished_) {
        return std::nullopt;
    }
    const std::lock_guard guard(lock_);
    return outcome_;
}

} // namespace tovi

// A helper program run with its own arguments (never through a shell), its standard output
// collected; waiting happens on a thread of its own, so the frame loop never blocks on it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tovi {

class ChildProcess {
public:
    struct Outcome {
        // The exit status, or -1 when the program could not be started or was killed.
        int exitCode{-1};
        std::string output;
        std::string errors;
    };

    // Starts the program (looked up on PATH); a program that cannot be started ends at once with
    // exit code -1.
    explicit ChildProcess(std::vector<std::string> arguments);
    // A program still running is stopped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool finished() const { return finished_.load(); }
    // The outcome once finished.
    std::optional<Outcome> outcome() const;

    // The program is on PATH and can be run.
    static bool Exists(const std::string& program);

private:
    void Wait(int outputFd, int errorFd);

    pid_t pid_{-1};
    std::atomic<bool> finished_{false};
    mutable std::mutex lock_;
    Outcome outcome_;
    std::thread waiter_;
};

} // namespace tovi

// What the debug overlay keeps of the log: every entry in arrival order, and the errors,
// assertions and exceptions among them for the screen. Entries read
//     "\n\n[" + local date and time + "] " + level + ": " + text + "\n " + stack trace
// Filled from any thread that logs; read on the main thread.
#pragma once

#include "engine/Log.hpp"

#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tovi {

// "Error", "Assert", "Warning", "Log" (information and debug lines) or "Exception".
std::string_view CapturedLevelName(LogLevel level);

std::string LogEntry(std::string_view when, LogLevel level, std::string_view text,
                     std::string_view stackTrace);

// The local date and time in the C library's default form ("Fri Dec 25 21:02:48 2026").
std::string LocalDateTimeText(std::time_t when);

class CapturedLog {
public:
    // Lines carry no stack trace here: the program's log has none to give.
    void Add(std::string_view when, LogLevel level, std::string_view text);

    std::string loggedMsg() const;
    std::string showMsg() const;
    // Hands what is shown to `read` without a copy, the log held meanwhile (`read` must not log).
    template <class Read>
    void ReadShown(Read&& read) const {
        std::lock_guard guard(lock_);
        read(std::string_view(showMsg_));
    }

    // Empties what is shown; the whole log is kept.
    void Clear();
    // Writes every entry since start to `file`, replacing it whole; raises FileError when it
    // cannot be written (an earlier file is then as it was).
    void Export(const std::filesystem::path& file) const;

private:
    mutable std::mutex lock_;
    std::string loggedMsg_;
    std::string showMsg_;
};

} // namespace tovi

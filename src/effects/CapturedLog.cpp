/*
 * Formats log entries and appends them to two strings guarded by one mutex. Add puts every entry
 * in loggedMsg_ and the severe ones in showMsg_ as well; Clear empties only the second, so Export
 * is unaffected by it.
 */
#include "effects/CapturedLog.hpp"

#include "engine/OutputFile.hpp"

#include <array>

namespace tovi {

std::string_view CapturedLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
    case LogLevel::Info:
        return "Log";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    case LogLevel::Assert:
        return "Assert";
    case LogLevel::Exception:
        return "Exception";
    }
    // Reached only by a value outside the enumerators.
    return "Log";
}

std::string LogEntry(std::string_view when, LogLevel level, std::string_view text,
                     std::string_view stackTrace) {
    std::string entry = "\n\n[";
    entry.append(when).append("] ").append(CapturedLevelName(level)).append(": ").append(text).append("\n ");
    entry.append(stackTrace);
    return entry;
}

std::string LocalDateTimeText(std::time_t when) {
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads logging at once do not share the
    // static buffer of localtime.
    localtime_r(&when, &local);
    std::array<char, 64> text{};
    // The "C" locale's "%c" form, spelt out.
    const size_t length = std::strftime(text.data(), text.size(), "%a %b %e %H:%M:%S %Y", &local);
    return std::string(text.data(), length);
}

void CapturedLog::Add(std::string_view when, LogLevel level, std::string_view text) {
    // Built before the lock is taken, so other threads wait only for the appends.
    const std::string entry = LogEntry(when, level, text, "");
    std::lock_guard guard(lock_);
    loggedMsg_ += entry;
    // The test names the levels to leave out, so a level added later would be shown.
    if (level != LogLevel::Warning && level != LogLevel::Info && level != LogLevel::Debug) {
        showMsg_ += entry;
    }
}

std::string CapturedLog::loggedMsg() const {
    std::lock_guard guard(lock_);
    return loggedMsg_;
}

std::string CapturedLog::showMsg() const {
    std::lock_guard guard(lock_);
    return showMsg_;
}

void CapturedLog::Clear() {
    std::lock_guard guard(lock_);
    showMsg_.clear();
}

void CapturedLog::Export(const std::filesystem::path& file) const {
    // loggedMsg() returns a copy and releases the lock, so other threads can go on logging during
    // the file write.
    WriteFileWhole(file, loggedMsg());
}

} // namespace tovi

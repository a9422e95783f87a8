/*
 * Puts a process's id and start time into names and reads them back to decide which leftovers may
 * go. OwnedNamePrefix writes the pair and OwnerOfName parses it again, so the two must keep the
 * same layout. The removal compares the parsed pair with what /proc reports for that id now, and
 * deletes the entry when they differ.
 */
#include "engine/ProcessOwnedNames.hpp"

#include "engine/Log.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The 22nd field of /proc/PID/stat; the second is the command's name in parentheses, which may
// hold spaces and parentheses itself, so the fields are counted from the last ')'.
std::optional<unsigned long long> StartTimeOf(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) {
        return std::nullopt;
    }
    // For "4711 (a) b) S 1 ..." the last ')' is the one after b, so the next field read is the
    // state, S.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Fields 3 (state) to 21 come before the start time.
    for (int index = 3; index <= 21; ++index) {
        if (!(fields >> field)) {
            return std::nullopt;
        }
    }
    unsigned long long start = 0;
    if (!(fields >> start)) {
        return std::nullopt;
    }
    return start;
}

// Takes a number off the front of the text: "4711-88231-x" yields 4711 and leaves "-88231-x". An
// overflowing number or a sign gives nothing and leaves the text as it was; an empty text already
// fails in from_chars, before front() is reached.
template <class Number>
std::optional<Number> Digits(std::string_view& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return value;
}

} // namespace

ProcessIdentity CurrentProcess() {
    // Worked out on the first call and kept, so later names need no read of /proc. An unreadable
    // start time becomes 0.
    static const ProcessIdentity self{static_cast<long>(::getpid()), StartTimeOf(::getpid()).value_or(0)};
    return self;
}

std::optional<ProcessIdentity> RunningProcess(long pid) {
    const std::optional<unsigned long long> start = StartTimeOf(pid);
    if (!start) {
        return std::nullopt;
    }
    return ProcessIdentity{pid, *start};
}

std::string OwnedNamePrefix(std::string_view prefix) {
    const ProcessIdentity self = CurrentProcess();
    return std::string(prefix) + std::to_string(self.pid) + "-" + std::to_string(self.start) + "-";
}

std::optional<ProcessIdentity> OwnerOfName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    const std::optional<long> pid = Digits<long>(name);
    if (!pid || *pid <= 0 || !name.starts_with('-')) {
        return std::nullopt;
    }
    name.remove_prefix(1);
    const std::optional<unsigned long long> start = Digits<unsigned long long>(name);
    // Size 2 is the dash plus at least one character, so "4711-88231-" with nothing after it is
    // not an owned name.
    if (!start || !name.starts_with('-') || name.size() < 2) {
        return std::nullopt;
    }
    return ProcessIdentity{*pid, *start};
}

size_t RemoveLeftoversOfEndedProcesses(const fs::path& folder, std::string_view prefix) {
    size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::optional<ProcessIdentity> owner = OwnerOfName(name, prefix);
        // An id with no process gives an empty optional, which never equals the owner. Nor does a
        // reused id: a name with 4711-88231 is removed when 4711 now runs with start 90500.
        if (!owner || RunningProcess(owner->pid) == owner) {
            continue;
        }
        // remove_all takes a link away without following it.
        std::error_code removeError;
        // A separate error code keeps one failed removal from ending the loop, which stops on the
        // listing's own error.
        fs::remove_all(entry->path(), removeError);
        if (removeError) {
            Log::Warning("Could not remove " + entry->path().string() +
                         ", left by a process that ended: " + removeError.message());
        } else {
            // A folder counts once, however much was in it.
            ++removed;
        }
    }
    // A folder that does not exist holds no leftovers, so it is not worth a warning.
    if (error && error != std::errc::no_such_file_or_directory) {
        Log::Warning("Could not look for what ended processes left in " + folder.string() + ": " +
                     error.message());
    }
    return removed;
}

} // namespace tovi

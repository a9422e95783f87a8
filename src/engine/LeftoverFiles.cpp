/*
 * Deletes files and folders whose names carry the tag of a process that has ended. A tag joins the
 * process id, the process's start time and the beginning of the boot id: ids are reused, which the
 * start time tells apart, and both mean something only within one boot. OwnerOfTag takes a tag
 * apart and compares it with the running system, and RemoveLeftovers deletes an entry only when
 * the answer is Gone.
 */
#include "engine/LeftoverFiles.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// ProcessTag writes this many digits and OwnerOfTag accepts no other number, so after a change
// here, tags already on disk would no longer count as tags and their files would stay.
constexpr size_t kBootDigits = 8;

// The start time in /proc/PID/stat (field 22, after the command, which may hold anything but
// ends at the last ')'); nothing when it cannot be read.
std::optional<unsigned long long> StartOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Fields 3 ... 22 follow the command: the start is the twentieth of them.
    size_t at = close + 1;
    // `at` begins on the space before field 3 and moves on one field each round; after 19 rounds
    // it is on the space before field 22.
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) {
            return std::nullopt;
        }
    }
    unsigned long long start = 0;
    const char* begin = stat.data() + at + 1;
    const char* end = stat.data() + stat.size();
    if (std::from_chars(begin, end, start).ec != std::errc()) {
        return std::nullopt;
    }
    return start;
}

// Read once, as it stays the same until the next boot. Hyphens are skipped and letters lowered,
// because OwnerOfTag compares the text exactly: "1A2B3C4D-..." gives "1a2b3c4d".
const std::string& BootId() {
    static const std::string id = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(in, text);
        std::string digits;
        for (const char c : text) {
            if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < kBootDigits) {
                digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return digits.size() == kBootDigits ? digits : std::string(kBootDigits, '0');
    }();
    return id;
}

bool AllDigits(std::string_view text) {
    // The largest 64-bit number has 20 digits; those of 20 digits that are still too large fail
    // later in from_chars.
    return !text.empty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string ProcessTag() {
    const pid_t pid = ::getpid();
    return std::to_string(pid) + "-" + std::to_string(StartOf(pid).value_or(0)) + "-" + BootId();
}

TagOwner OwnerOfTag(std::string_view tag) {
    const size_t first = tag.find('-');
    // Without a first hyphen this is npos as well, so the one test below covers both.
    const size_t second = first == std::string_view::npos ? first : tag.find('-', first + 1);
    if (second == std::string_view::npos) {
        return TagOwner::NotATag;
    }
    // "4711-98765-1a2b3c4d" gives process 4711, start 98765 and boot "1a2b3c4d".
    const std::string_view pidText = tag.substr(0, first);
    const std::string_view startText = tag.substr(first + 1, second - first - 1);
    const std::string_view boot = tag.substr(second + 1);
    if (!AllDigits(pidText) || !AllDigits(startText) || boot.size() != kBootDigits ||
        !std::all_of(boot.begin(), boot.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return TagOwner::NotATag;
    }
    long pid = 0;
    unsigned long long start = 0;
    // Digits alone may still overflow the type, which from_chars reports. Zero is refused because
    // kill would take it for the caller's own process group.
    if (std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid).ec != std::errc() ||
        std::from_chars(startText.data(), startText.data() + startText.size(), start).ec != std::errc() ||
        pid <= 0) {
        return TagOwner::NotATag;
    }
    if (boot != BootId()) {
        return TagOwner::Gone;
    }
    // No such process at all; one of another user answers EPERM and exists.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return TagOwner::Gone;
    }
    // The process exists but its start time cannot be read, so it counts as running and its files
    // are kept.
    const std::optional<unsigned long long> running = StartOf(pid);
    if (!running) {
        return TagOwner::Running;
    }
    // A different start means the id has passed to a later process, and the one that wrote the tag
    // is gone.
    return *running == start ? TagOwner::Running : TagOwner::Gone;
}

std::vector<std::string> RemoveLeftovers(const fs::path& folder, LeftoverKind kind, const TagOfName& tagOf) {
    std::vector<std::string> removed;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // A folder that cannot be opened gives an empty result, and an error while stepping ends the
    // loop instead of throwing.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // Must outlive the tag, which may be a view into it.
        const std::string name = it->path().filename().string();
        const std::optional<std::string_view> tag = tagOf(name);
        if (!tag || OwnerOfTag(*tag) != TagOwner::Gone) {
            continue;
        }
        std::error_code status;
        // The status is that of the entry itself, so a symbolic link matches neither kind and is
        // left in place.
        const fs::file_type type = it->symlink_status(status).type();
        if (type != (kind == LeftoverKind::File ? fs::file_type::regular : fs::file_type::directory)) {
            continue;
        }
        std::error_code gone;
        // remove_all takes a link itself, never what it leads to.
        fs::remove_all(it->path(), gone);
        if (!gone) {
            removed.push_back(name);
        }
    }
    return removed;
}

} // namespace tovi

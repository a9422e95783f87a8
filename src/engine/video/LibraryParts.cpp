/*
 * Joins the libraries' message fragments into log lines, turns error codes into text, and seeks on
 * a plain descriptor for their I/O contexts.
 */
#include "engine/video/LibraryParts.hpp"

#include "engine/Log.hpp"

#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tovi::av {
namespace {

void LogLibraryLine(void* source, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level()) {
        return;
    }
    // Kept per thread, so fragments from two threads never mix in one line; printPrefix carries
    // over whether the next fragment starts a line.
    thread_local std::string line;
    thread_local int printPrefix = 1;
    char text[1024];
    av_log_format_line2(source, level, format, arguments, text, sizeof text, &printPrefix);
    line += text;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        Log::Debug(line);
        line.clear();
    }
}

} // namespace

std::string Message(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int64_t SeekDescriptor(void* opaque, int64_t offset, int whence) {
    const int descriptor = *static_cast<const int*>(opaque);
    // AVSEEK_SIZE asks for the file's size, so the read position must not move.
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat status {};
        return ::fstat(descriptor, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is the library's own flag and is masked out because lseek does not know it.
    const off_t at = ::lseek(descriptor, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

void RouteLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(LogLibraryLine); });
}

} // namespace tovi::av

/*
 * Turns the printf-style messages of ALSA and the Wayland client into single debug lines in the
 * log, each with a prefix naming its source. The handlers are installed once for the whole process
 * and stay in place.
 */
#include "engine/sdl/SystemLibraryMessages.hpp"

#include "engine/Log.hpp"

#include <alsa/asoundlib.h>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <wayland-client-core.h>

namespace tovi {
namespace {

// Both libraries may call from SDL's threads; the log is safe from any thread.
void LogFormatted(const char* prefix, const char* format, va_list args) {
    // Longer messages are cut to 511 characters plus the terminator.
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, args);
    std::string line = prefix + std::string(text.data());
    // Trailing line ends are stripped so that a message stays one log entry.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    Log::Debug(line);
}

void FromAlsa(const char* file, int line, const char* function, int error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The prefix string is a temporary that lives until this call returns, so passing its c_str()
    // is valid.
    LogFormatted(("ALSA " + std::string(file != nullptr ? file : "?") + ":" + std::to_string(line) + " (" +
                  (function != nullptr ? function : "?") + ")" +
                  (error != 0 ? " " + std::to_string(error) : "") + ": ")
                     .c_str(),
                 format, args);
    va_end(args);
}

void FromWayland(const char* format, va_list args) {
    LogFormatted("Wayland: ", format, args);
}

} // namespace

void RouteSystemLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&FromAlsa);
        wl_log_set_handler_client(&FromWayland);
    });
}

} // namespace tovi

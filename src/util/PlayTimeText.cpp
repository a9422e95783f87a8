/*
 * Formats a moment given in milliseconds since 1970 as local or UTC text; both functions split off
 * whole seconds first, and a time the C library cannot convert becomes "?".
 */
#include "util/PlayTimeText.hpp"

#include <cstdio>
#include <ctime>

namespace tovi {
namespace {

// Floor division, so that a time before 1970 keeps its milliseconds positive.
std::time_t SecondsOf(int64_t ms) {
    // For -1 this gives -((1 + 999) / 1000) = -1, which leaves 999 ms; plain division would give 0
    // and leave -1.
    return static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

} // namespace

std::string LocalPlayTimeText(int64_t playedAtMs) {
    const std::time_t seconds = SecondsOf(playedAtMs);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return "?";
    }
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string UtcPlayTimeText(int64_t playedAtMs) {
    const std::time_t seconds = SecondsOf(playedAtMs);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) {
        return "?";
    }
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%s.%03dZ", date,
                  static_cast<int>(playedAtMs - int64_t{seconds} * 1000));
    return text;
}

} // namespace tovi

// When a play ended, as people read it: in the local time zone to the minute for the menus and
// the command's list ("2027-01-03 22:52"), and in UTC to the millisecond for JSON
// ("2027-01-03T22:52:10.123Z").
#pragma once

#include <cstdint>
#include <string>

namespace tovi {

// ms since 1970, UTC.
std::string LocalPlayTimeText(int64_t playedAtMs);
std::string UtcPlayTimeText(int64_t playedAtMs);

} // namespace tovi

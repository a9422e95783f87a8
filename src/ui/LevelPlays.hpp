// What the store knows of the plays of a level, for sorting and filtering the library: its best
// score, and once finished plays are kept, when it was last played and how often. A small door,
// so that the list need not know where these live.
#pragma once

#include "ui/LevelDetails.hpp"

#include <cstdint>
#include <optional>

namespace tovi {

struct LevelPlays {
    std::optional<int32_t> best;
    // Seconds since 1970.
    std::optional<int64_t> lastPlayed;
    std::optional<int32_t> count;

    // Played at least once, as far as the store knows.
    bool played() const { return lastPlayed.has_value() || count.value_or(0) > 0 || best.has_value(); }
    bool operator==(const LevelPlays&) const = default;
};

class LevelPlayFacts {
public:
    virtual ~LevelPlayFacts() = default;
    // Nothing for a level that has not been read or cannot be played.
    virtual LevelPlays PlaysOf(const LevelDetails& details) const = 0;
};

// The bests stored for the level's chart (the higher of the touch and the keyboard best). No
// play is kept yet beyond the bests, so the last play and the play count read as none.
class StoredPlayFacts final : public LevelPlayFacts {
public:
    LevelPlays PlaysOf(const LevelDetails& details) const override;
};

} // namespace tovi

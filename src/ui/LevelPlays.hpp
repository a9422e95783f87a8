// What the store knows of the plays of a level, for sorting and filtering the library: its best
// score, when it was last played and how often. A small door, so that the list need not know
// where these live.
#pragma once

#include "ui/LevelDetails.hpp"

#include <cstdint>
#include <optional>

namespace tovi {

struct LevelPlays {
    std::optional<int32_t> best;
    // Milliseconds since 1970, UTC: plays a second apart keep their order.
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

// The bests stored for the level's chart (the higher of the touch and the keyboard best), and
// its plays kept in the play history; a level never played (or a history that cannot be read)
// has no last play and no count.
class StoredPlayFacts final : public LevelPlayFacts {
public:
    LevelPlays PlaysOf(const LevelDetails& details) const override;
};

} // namespace tovi

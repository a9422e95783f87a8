#include "ui/LevelPlays.hpp"

#include <algorithm>

namespace tovi {

LevelPlays StoredPlayFacts::PlaysOf(const LevelDetails& details) const {
    LevelPlays plays;
    for (const PlayInput input : {PlayInput::Touch, PlayInput::Keyboard}) {
        if (const std::optional<StoredBest> best = FindStoredBest(details, input)) {
            plays.best = std::max(plays.best.value_or(best->score), best->score);
        }
    }
    return plays;
}

} // namespace tovi

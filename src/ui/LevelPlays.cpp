/*
 * Gathers what the store knows of a level's plays: the higher of its two bests first, then, for a
 * readable chart, the last play and the count found in the history under its MD5.
 */
#include "ui/LevelPlays.hpp"

#include "engine/prefs/Prefs.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <algorithm>

namespace tovi {

LevelPlays StoredPlayFacts::PlaysOf(const LevelDetails& details) const {
    LevelPlays plays;
    for (const PlayInput input : {PlayInput::Touch, PlayInput::Keyboard}) {
        if (const std::optional<StoredBest> best = FindStoredBest(details, input)) {
            // Without a best so far the new one is compared with itself, so the first one found
            // stands.
            plays.best = std::max(plays.best.value_or(best->score), best->score);
        }
    }
    if (details.md5.empty() || details.problem) {
        return plays;
    }
    try {
        const auto& summaries = Prefs::History().Summaries();
        if (const auto found = summaries.find(details.md5); found != summaries.end()) {
            plays.count = found->second.count;
            plays.lastPlayed = found->second.lastPlayedAtMs;
        }
    } catch (const PrefsError&) {
        // Asked for every level: the history panel says what is wrong, once, when it is opened.
    }
    return plays;
}

} // namespace tovi

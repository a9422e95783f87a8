// What one play came to: its counts with early and late Goods, score, longest combo, accuracy,
// every timed hit's offset, whether hyper mode failed and the health it left, and the replay of
// its fingers. Made by the play when it is over and handed to the result screen as a value, with
// the request it answers (FinishedPlay).
#pragma once

#include "gameplay/Scoring.hpp"
#include "play/PlayRequest.hpp"
#include "play/ReplayRecorder.hpp"
#include "play/ResultRank.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

struct PlayOutcome {
    static constexpr int32_t kFullScore = 1000000;

    GradeCounts counts;
    int32_t goodEarly{0};
    int32_t goodLate{0};
    // The score the play worked out (see FinalScore for the one shown).
    int32_t score{0};
    int32_t maxCombo{0};
    float accuracy{0};
    // The timed hits, ms from their notes (early negative).
    std::vector<float> hitOffsetsMs;
    // Hyper mode was on; it ran out of health; the health left (1 = full).
    bool hyper{false};
    bool failed{false};
    float health{1};
    // The fingers of the play (nothing under autoplay; a looped practice's last pass).
    std::vector<ReplayTouch> replayTouches;
    std::vector<ReplayKey> replayKeys;

    int32_t judged() const { return counts.judged(); }
    // The full score when every judged note was Perfect, else the score.
    int32_t FinalScore() const { return judged() == counts.perfect ? kFullScore : score; }
    // None for a play that judged no note.
    std::optional<Rank> rank() const { return PlayRank(judged(), counts.perfect, counts.good, FinalScore()); }
};

// A play that is over: what was asked for and what came of it.
struct FinishedPlay {
    PlayRequest request;
    PlayOutcome outcome;
};

} // namespace tovi

// Hyper mode's health, as a reader of the play's judgements beside its counts: every Bad or Miss
// takes 1 / maxMissAndBad of it, and the play fails once the Bads and Misses reach that limit,
// which grows with the chart's note count.
#pragma once

#include "gameplay/JudgementRecord.hpp"
#include "gameplay/Scoring.hpp"

#include <cstdint>

namespace tovi {

class HyperHealth {
public:
    // The failure limit for a chart of `numOfNotes` notes.
    static int32_t MaxMissAndBad(int32_t numOfNotes);

    // Full health for a chart of `numOfNotes` notes.
    void Begin(int32_t numOfNotes);
    void Apply(const JudgementRecord& record);
    // The counts have reached the limit.
    bool Failed(const GradeCounts& counts) const { return counts.bad + counts.miss >= maxMissAndBad; }

    // 1 = full; below 0 once more judgements than the limit arrive.
    float nowHP{1};
    int32_t maxMissAndBad{10};
};

} // namespace tovi

/*
 * Turns a chart's note count into a limit of Bads and Misses, then takes an equal share of health
 * for each one.
 */
#include "play/HyperHealth.hpp"

namespace tovi {

int32_t HyperHealth::MaxMissAndBad(int32_t notes) {
    if (notes <= 500) {
        return 10;
    }
    if (notes < 750) {
        return 12;
    }
    if (notes < 1000) {
        return 15;
    }
    if (notes < 1500) {
        return 18;
    }
    if (notes < 2000) {
        return 25;
    }
    return 30;
}

void HyperHealth::Begin(int32_t numOfNotes) {
    maxMissAndBad = MaxMissAndBad(numOfNotes);
    nowHP = 1;
}

void HyperHealth::Apply(const JudgementRecord& record) {
    if (record.kind == JudgementRecord::Kind::Judged &&
        (record.grade == HitACC::Bad || record.grade == HitACC::Miss)) {
        // A 600-note chart has a limit of 12, so each takes 1/12, about 0.083.
        nowHP = nowHP - 1.0f / static_cast<float>(maxMissAndBad);
    }
}

} // namespace tovi

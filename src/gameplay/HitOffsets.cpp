/*
 * Collects hit timings in milliseconds and reduces them to a mean and spread, a histogram and an
 * offset change. SuggestedOffsetShift works from the summary that SummarizeHitErrors returns, not
 * from the timings themselves.
 */
#include "gameplay/HitOffsets.hpp"

#include "gameplay/JudgementRecord.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

void HitOffsets::Reserve(size_t count) {
    values_.clear();
    // Add drops hits beyond the capacity, so this has to run before the first one.
    values_.reserve(count);
}

bool IsTimedHit(const JudgementRecord& record) {
    return record.kind == JudgementRecord::Kind::Judged && record.grade != HitACC::Miss &&
           (record.type == NoteType::Click || record.type == NoteType::Hold);
}

HitErrorSummary SummarizeHitErrors(std::span<const float> offsetsMs) {
    HitErrorSummary summary;
    summary.count = offsetsMs.size();
    // No hits leave the zeros in place and avoid a division by zero.
    if (offsetsMs.empty()) {
        return summary;
    }
    double sum = 0;
    for (const float ms : offsetsMs) {
        sum += ms;
    }
    summary.meanMs = sum / static_cast<double>(offsetsMs.size());
    double squares = 0;
    for (const float ms : offsetsMs) {
        const double d = ms - summary.meanMs;
        squares += d * d;
    }
    summary.sdMs = std::sqrt(squares / static_cast<double>(offsetsMs.size()));
    return summary;
}

void HitErrorHistogram(std::span<const float> offsetsMs, float windowMs, std::span<int> bins) {
    std::fill(bins.begin(), bins.end(), 0);
    if (bins.empty() || !(windowMs > 0)) {
        return;
    }
    const auto count = static_cast<double>(bins.size());
    for (const float ms : offsetsMs) {
        // With a 100 ms window and 10 bins, 0 ms falls in bin 5; +100 ms gives 10, which the clamp
        // moves to bin 9.
        const double place = (static_cast<double>(ms) + windowMs) / (2.0 * windowMs) * count;
        const double bin = std::clamp(std::floor(place), 0.0, count - 1);
        ++bins[static_cast<size_t>(bin)];
    }
}

double SuggestedOffsetShift(const HitErrorSummary& summary) {
    if (summary.count < kOffsetSuggestionHits || !(std::abs(summary.meanMs) > kOffsetSuggestionMs)) {
        return 0;
    }
    // A mean of 15 ms late gives -0.015 s.
    return -summary.meanMs / 1000;
}

} // namespace tovi

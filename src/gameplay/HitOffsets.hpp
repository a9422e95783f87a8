// The timing of a play's hits: every tap on a click or a hold head that was judged Perfect, Good
// or Bad, as milliseconds from its note's time (early negative), in the order they were judged.
// Room for every judged note is made before play, so adding one never allocates.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tovi {

struct JudgementRecord;

class HitOffsets {
public:
    // Room for `count` hits, emptied.
    void Reserve(size_t count);
    void Clear() { values_.clear(); }
    // Past the room made, a hit is dropped: a play never judges more notes than it has.
    void Add(float ms) {
        if (values_.size() < values_.capacity()) {
            values_.push_back(ms);
        }
    }
    std::span<const float> values() const { return values_; }
    bool empty() const { return values_.empty(); }
    float last() const { return values_.empty() ? 0.0f : values_.back(); }

private:
    std::vector<float> values_;
};

// A judged note whose grade timed a tap: a click or a hold, Perfect, Good or Bad. Drags and
// flicks are caught without a tap, and a Miss has no time.
bool IsTimedHit(const JudgementRecord& record);

struct HitErrorSummary {
    size_t count{0};
    double meanMs{0};
    // Population standard deviation.
    double sdMs{0};
};

HitErrorSummary SummarizeHitErrors(std::span<const float> offsetsMs);

// Counts the offsets into `bins` equal bins over -windowMs ... +windowMs; an offset outside it
// goes into the bin at its edge.
void HitErrorHistogram(std::span<const float> offsetsMs, float windowMs, std::span<int> bins);

// The "MusicOffset" change, seconds, that moves these hits onto their notes: game time runs ahead
// of the music by the offset, so hits late by d want the offset lowered by d. Nothing (0) unless
// the mean is further than 10 ms from zero over at least 20 hits.
constexpr size_t kOffsetSuggestionHits = 20;
constexpr double kOffsetSuggestionMs = 10;
double SuggestedOffsetShift(const HitErrorSummary& summary);

} // namespace tovi

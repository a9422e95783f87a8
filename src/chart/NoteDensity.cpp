/*
 * Counts the real and fake notes on both sides of every line into equal time bins, then divides
 * each count by the largest.
 */
#include "chart/NoteDensity.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

std::vector<float> NoteDensity(const Chart& chart, double length, size_t bins) {
    // Written as a negation so that a NaN length is refused too; max_element below needs at least
    // one bin.
    if (bins == 0 || !(length > 0)) {
        return {};
    }
    std::vector<size_t> counts(bins, 0);
    for (const JudgeLineSet& line : chart.judgeLineList) {
        for (const std::vector<NoteData>* side : {&line.notesAbove, &line.notesBelow}) {
            for (const NoteData& note : *side) {
                // For length 100 and 50 bins, time 30 gives bin 15; time 100 gives 50, clamped to
                // 49.
                const double at = std::floor(note.time / length * static_cast<double>(bins));
                const double bin =
                    std::isfinite(at) ? std::clamp(at, 0.0, static_cast<double>(bins - 1)) : 0.0;
                ++counts[static_cast<size_t>(bin)];
            }
        }
    }
    const size_t most = *std::max_element(counts.begin(), counts.end());
    std::vector<float> shares(bins, 0);
    if (most > 0) {
        for (size_t i = 0; i < bins; ++i) {
            shares[i] = static_cast<float>(counts[i]) / static_cast<float>(most);
        }
    }
    return shares;
}

} // namespace tovi

#include "chart/TempoList.hpp"

#include "chart/TimingUtils.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

void SortAndTimeTempoList(std::vector<BpmGroup>& groups) {
    // NaN beats sort last so that the order stays a strict weak ordering.
    std::stable_sort(groups.begin(), groups.end(), [](const BpmGroup& a, const BpmGroup& b) {
        if (std::isnan(b.beat)) {
            return !std::isnan(a.beat);
        }
        return a.beat < b.beat;
    });
    double time = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            const float from = i == 1 ? 0.0f : groups[i - 1].beat;
            const float beats = groups[i].beat - from;
            time += beats * 60.0 / groups[i - 1].bpm;
        }
        groups[i].time = time;
    }
}

TempoCursor::TempoCursor(const std::vector<BpmGroup>& groups) : groups_(&groups) {
    if (groups.size() > 1) {
        laterBeats_.reserve(groups.size() - 1);
        for (size_t i = 1; i < groups.size(); ++i) {
            laterBeats_.push_back(groups[i].beat);
        }
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        if (std::isnan(groups[i].beat) || (i > 0 && groups[i].beat < groups[i - 1].beat)) {
            sorted_ = false;
        }
    }
}

double TempoCursor::Seconds(float beat) const {
    const std::vector<BpmGroup>& groups = *groups_;
    if (groups.empty()) {
        return 0;
    }
    const BpmGroup& first = groups.front();
    if (groups.size() == 1 || beat <= first.beat) {
        return 60.0 / first.bpm * beat;
    }
    if (!sorted_) {
        return Utils::GetTimeFromBeat(beat, groups);
    }
    // The scan selects group i for the first i with beat <= beat(i + 1), else the last group; a
    // NaN beat satisfies no comparison and lands on the last group too.
    size_t selected = groups.size() - 1;
    if (!std::isnan(beat)) {
        const auto next = std::lower_bound(laterBeats_.begin(), laterBeats_.end(), beat);
        if (next != laterBeats_.end()) {
            selected = static_cast<size_t>(next - laterBeats_.begin());
        }
    }
    const BpmGroup& group = groups[selected];
    const float beats = beat - group.beat;
    return group.time + 60.0 / group.bpm * beats;
}

} // namespace tovi

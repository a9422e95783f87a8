// Tempo lists as the beat-timed readers build them: sorted by start beat with every group's start
// second filled in, and a cursor that converts many beats without rescanning the list each time.
#pragma once

#include "chart/Chart.hpp"

#include <vector>

namespace tovi {

// Sorts by `beat` (file order kept among equal beats) and fills each group's `time` from the
// groups before it. The first tempo counts from beat 0, whatever its own start beat.
void SortAndTimeTempoList(std::vector<BpmGroup>& groups);

// Beat-to-second conversion over one tempo list, giving exactly the seconds of
// Utils::GetTimeFromBeat. A sorted list is searched by bisection, so a chart's load time grows
// with the logarithm of its tempo groups rather than with their number; a list that is not
// sorted falls back to the plain scan. The list must outlive the cursor and stay unchanged.
class TempoCursor {
public:
    explicit TempoCursor(const std::vector<BpmGroup>& groups);

    double Seconds(float beat) const;

private:
    const std::vector<BpmGroup>* groups_;
    // Start beats of groups 1 ... n-1, contiguous for the search.
    std::vector<float> laterBeats_;
    bool sorted_{true};
};

} // namespace tovi

// One event of the Orvane format with both axes in one record; move events carry the vertical
// value in start2 / end2. Times are in thirty-seconds of a beat until the reader converts them.
#pragma once

#include "chart/EaseUtility.hpp"

namespace tovi {

struct OrvaneValueSet {
    float startTime{0};
    float endTime{0};
    float start{0};
    float end{0};
    float start2{0};
    float end2{0};
    EaseUtility::Ease ease{EaseUtility::Ease::Linear};

    bool operator==(const OrvaneValueSet&) const = default;
};

} // namespace tovi

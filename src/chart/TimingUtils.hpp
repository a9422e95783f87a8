// Time, beat and interpolation helpers shared by the chart readers and the play scene, plus the
// two screen-shape factors. All are free of side effects; `Utils` is a namespace so that other
// folders can add their own helpers to it.
#pragma once

#include "chart/Chart.hpp"
#include "chart/EaseUtility.hpp"

#include <iterator>
#include <optional>
#include <vector>

namespace tovi::Utils {

// Linear value of an event at `now`, or no value unless startTime < now < endTime.
std::optional<float> GetValueFromTimeAndValue(double now, float startTime, float endTime, float startVal,
                                              float endVal);

// Eased value of an event at `now`; endVal outside the open span (before it as well as after).
float GetValueFromTimeAndValue(double now, float startTime, float endTime, float startVal, float endVal,
                               EaseUtility::Ease ease);

// Seconds of a time in thirty-seconds of a beat, capped at 1024 s.
double GetTimeFromBeatTime(float beatTime, float bpm);

// Seconds of a beat over a tempo list; a beat exactly on a later group's start is computed from
// the group before it.
double GetTimeFromBeat(float beat, const std::vector<BpmGroup>& bpm);

// Thirty-seconds of a beat nearest to a time, capped at 32767.
int GetBeatTimeFromTime(double time, float bpm);

// Factor applied to every horizontal play-area distance: 1 on screens at least as wide as 16:9.
float ScreenDelta();

// The factor cannot be set; an attempt only logs the offered value.
void SetScreenDelta(float value);

// Factor applied to hold lengths: below 1 only on portrait screens taller than 9:16.
float HoldLengthFactor();

template <class Range>
bool IsNullOrEmpty(const Range* range) {
    return range == nullptr || std::empty(*range);
}

} // namespace tovi::Utils

// Reader of the Orvane game's chart JSON: one tempo per line, times in thirty-seconds of a beat,
// positions as fractions of the play area (or, in format version 1, packed whole-number pairs).
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartText.hpp"

#include <string_view>
#include <vector>

namespace tovi {

class OrvaneChartReader {
public:
    // Raises ChartFormatError for text that is not JSON, a value of the wrong kind, or a line
    // whose tempo is 0 (every time on it would be infinite).
    static Chart ReadOrvaneChart(const ChartText& file);

    // The value of the last event in list order with startTime < time < endTime, or 0.
    static float GetJudgelineSpeed(float time, const std::vector<SpeedEvent>& sp);
};

} // namespace tovi

// Writer of the program's own chart JSON; what it writes reads back into an identical chart.
#pragma once

#include "chart/Chart.hpp"

#include <string>

namespace tovi {

class ChartWriter {
public:
    // Raises ChartFormatError, naming the field, for a value JSON cannot hold (a non-finite
    // number, text that is not UTF-8).
    static std::string WriteChart(const Chart& chart);
};

} // namespace tovi

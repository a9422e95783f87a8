// Reader of the program's own chart JSON: the model written field by field, nothing converted.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartText.hpp"

#include <string_view>

namespace tovi {

class ChartReader {
public:
    // Raises ChartFormatError for text that is not JSON or a value of the wrong kind.
    static Chart ReadChart(const ChartText& file);
};

} // namespace tovi

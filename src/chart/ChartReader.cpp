/*
 * Turns chart text into a Chart through the field tables alone.
 */
#include "chart/ChartReader.hpp"

#include "chart/ChartFields.hpp"

namespace tovi {

Chart ChartReader::ReadChart(const ChartText& file) {
    return json::ReadDocument<Chart>(file);
}

} // namespace tovi

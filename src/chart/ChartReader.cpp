#include "chart/ChartReader.hpp"

#include "chart/ChartFields.hpp"

namespace tovi {

Chart ChartReader::ReadChart(std::string_view file) {
    return json::ReadDocument<Chart>(file);
}

} // namespace tovi

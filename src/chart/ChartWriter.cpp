#include "chart/ChartWriter.hpp"

#include "chart/ChartFields.hpp"

namespace tovi {

std::string ChartWriter::WriteChart(const Chart& chart) {
    return json::WriteDocument(chart);
}

} // namespace tovi

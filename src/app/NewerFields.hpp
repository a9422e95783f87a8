// Which of the fields newer RPE editors write a chart uses, and which of them the play scene does
// not honour yet.
#pragma once

#include "chart/Chart.hpp"

#include <string>
#include <vector>

namespace tovi {

struct NewerFieldUse {
    std::vector<std::string> used;
    std::vector<std::string> unsupported;
};

NewerFieldUse ListNewerFields(const Chart& chart);

} // namespace tovi

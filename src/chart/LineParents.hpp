// Parent lines: which line's frame each line's position is in, and the order that evaluates
// every parent before its children.
#pragma once

#include "chart/Chart.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovi {

// What makes the lines' parents unusable: a parent index that names no line, or lines that are
// each other's parents in a loop. None when every chain ends at a line without a parent.
std::optional<std::string> FindParentProblem(std::span<const JudgeLineSet> lines);

// The lines in an order where each parent comes before its children (list order otherwise
// kept). The parents must be usable (FindParentProblem gives none).
std::vector<size_t> ParentsFirstOrder(std::span<const JudgeLineSet> lines);

} // namespace tovi

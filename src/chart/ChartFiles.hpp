// The files a chart names for itself: its lines' pictures and its notes' own hit sounds. Charts
// in the other formats name them inside their level folder (their readers join and check the
// names); an own chart is a plain file anyone can write, so its names get the same check here.
#pragma once

#include "chart/Chart.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tovi {

// Resolves an own chart's file names in its folder: a relative name that stays inside is joined
// to it, an absolute one is kept only when it lies inside it (charts converted earlier hold such
// names); any other name is dropped with a warning, so the line keeps the default picture and
// the note the usual sound.
void KeepChartFilesInFolder(Chart& chart, const std::string& folder);

// A copy of `line` whose file names are relative to `folder`, for a chart that will be written
// there, or nothing when the line names no file. Names that do not lie inside the folder are
// kept as they are and added to `outside`.
std::optional<JudgeLineSet> LineWithFilesReferredTo(const JudgeLineSet& line, const std::string& folder,
                                                    std::vector<std::string>& outside);

} // namespace tovi

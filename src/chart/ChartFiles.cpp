#include "chart/ChartFiles.hpp"

#include "chart/FolderPath.hpp"
#include "engine/Log.hpp"

#include <filesystem>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Names that pick no file: no picture, the plain line ("") or the default one ("null").
bool NamesAFile(const std::optional<std::string>& name) {
    return name && !name->empty() && *name != "null";
}

// Calls `visit(name, what)` for every file the line names; `name` is the optional holding it.
template <class Line, class Visit>
void ForEachFile(Line& line, size_t index, Visit&& visit) {
    if (line.customSet && NamesAFile(line.customSet->customLineImage)) {
        visit(line.customSet->customLineImage, "Line picture of line " + std::to_string(index));
    }
    if (line.noteStyles) {
        for (auto& style : *line.noteStyles) {
            if (NamesAFile(style.hitsound)) {
                visit(style.hitsound, "Hit sound of a note of line " + std::to_string(index));
            }
        }
    }
}

// `path` as seen from `folder`, when it lies inside it. Links are followed on both sides, so a
// name cannot leave through one.
std::optional<fs::path> InsideFolder(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path file = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
        return std::nullopt;
    }
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) {
        return std::nullopt;
    }
    const fs::path relative = file.lexically_relative(base);
    if (relative.empty() || *relative.begin() == ".." || relative == ".") {
        return std::nullopt;
    }
    return relative;
}

} // namespace

void KeepChartFilesInFolder(Chart& chart, const std::string& folder) {
    for (size_t i = 0; i < chart.judgeLineList.size(); ++i) {
        // A dropped picture leaves the line its default one, a dropped hit sound the usual one.
        ForEachFile(
            chart.judgeLineList[i], i, [&](std::optional<std::string>& name, const std::string& what) {
                if (!fs::path(*name).is_absolute()) {
                    name = PathInsideFolder(folder, "/", *name, what);
                } else if (!InsideFolder(*name, folder)) {
                    Log::Warning(what + " \"" + *name + "\" is outside the level folder and is not used");
                    name.reset();
                }
            });
    }
}

std::optional<JudgeLineSet> LineWithFilesReferredTo(const JudgeLineSet& line, const std::string& folder,
                                                    std::vector<std::string>& outside) {
    bool names = false;
    ForEachFile(line, 0, [&](const std::optional<std::string>&, const std::string&) { names = true; });
    if (!names) {
        return std::nullopt;
    }
    JudgeLineSet copy = line;
    ForEachFile(copy, 0, [&](std::optional<std::string>& name, const std::string&) {
        if (const std::optional<fs::path> relative = InsideFolder(*name, folder)) {
            name = relative->generic_string();
        } else {
            outside.push_back(*name);
        }
    });
    return copy;
}

} // namespace tovi

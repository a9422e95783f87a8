/*
 * Walks a chart's judge lines and their note styles, and gathers the names of the newer fields in
 * use. Names that the chart carries in its own two lists are then merged in. Every name goes
 * through Add, which keeps each list free of repeats and in order of first finding.
 */
#include "app/NewerFields.hpp"

#include <algorithm>
#include <string_view>

namespace tovi {
namespace {

void Add(std::vector<std::string>& names, std::string_view name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
    }
}

} // namespace

NewerFieldUse ListNewerFields(const Chart& chart) {
    NewerFieldUse use;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        // Most of these count by being there at all. Some values mean the same as leaving the
        // field out: a father of -1, false for rotateWithFather and isGif, and an easeShapes that
        // is there but empty.
        const std::pair<std::string_view, bool> fields[] = {
            {"father", line.father && *line.father != -1},
            {"rotateWithFather", line.rotateWithFather.value_or(false)},
            {"zOrder", line.zOrder.has_value()},
            {"isCover", line.isCover.has_value()},
            {"bpmfactor", line.bpmfactor.has_value()},
            {"attachUI", line.attachUI.has_value()},
            {"anchor", line.anchor.has_value()},
            {"isGif", line.isGif.value_or(false)},
            {"gifEvents", line.customSet && line.customSet->gifEvents},
            {"alphaControl", line.alphaControl.has_value()},
            {"posControl", line.posControl.has_value()},
            {"sizeControl", line.sizeControl.has_value()},
            {"yControl", line.yControl.has_value()},
            {"skewControl", line.skewControl.has_value()},
            {"bezier / easingLeft / easingRight", line.easeShapes && !line.easeShapes->empty()},
        };
        for (const auto& [name, present] : fields) {
            if (present) {
                Add(use.used, name);
            }
        }
        if (line.noteStyles) {
            for (const NoteStyle& style : *line.noteStyles) {
                // 1 stands for not using the field, so a style with 1 adds nothing.
                if (style.judgeArea != 1) {
                    Add(use.used, "judgeArea");
                }
                if (style.tint) {
                    Add(use.used, "tint");
                }
                if (style.tintHitEffects) {
                    Add(use.used, "tintHitEffects");
                }
                if (style.hitsound) {
                    Add(use.used, "hitsound");
                }
            }
        }
    }
    if (chart.newerFields) {
        for (const std::string& name : *chart.newerFields) {
            Add(use.used, name);
        }
    }
    // These go to unsupported alone; a name is in both lists only if it was also found above.
    if (chart.unsupportedFields) {
        for (const std::string& name : *chart.unsupportedFields) {
            Add(use.unsupported, name);
        }
    }
    return use;
}

} // namespace tovi

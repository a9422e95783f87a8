/*
 * Checks a chart against what the play scene relies on and collects one readable text per problem,
 * leaving the chart unchanged. ValidateChart first makes the checks that concern the chart as a
 * whole, then builds a LineCheck for each judge line. That helper puts the line's number in front
 * of each text and appends it to the one list the function returns. A problem does not stop the
 * later checks, so one run can report several.
 */
#include "app/ChartValidation.hpp"

#include "chart/LineParents.hpp"

#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

// %g keeps messages short: 1.5 stays "1.5", where std::to_string would give "1.500000". NaN and
// infinity come out as words.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Keeps a reference to the caller's list, so it must not outlive that list.
class LineCheck {
public:
    LineCheck(size_t index, std::vector<std::string>& problems)
        : prefix_("line " + std::to_string(index) + ": "), problems_(problems) {}

    void Problem(const std::string& text) { problems_.push_back(prefix_ + text); }

    // Reports the first event that starts before the one ahead of it, and the first time that
    // is not a finite number.
    template <class Event>
    void Events(const std::vector<Event>& events, const std::string& what) {
        // One flag per kind of problem, so a badly broken list adds two texts at most instead of
        // one per event.
        bool orderReported = false;
        bool finiteReported = false;
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& event = events[i];
            if (!finiteReported && (!std::isfinite(event.startTime) || !std::isfinite(event.endTime))) {
                Problem(what + " event " + std::to_string(i) + " has a time that is not a finite number");
                finiteReported = true;
            }
            // Written as a negated <= so that a NaN start, which compares false, is reported too.
            // Equal starts pass: 1, 3, 2, 2 reports event 2 only.
            if (!orderReported && i > 0 && !(events[i - 1].startTime <= event.startTime)) {
                Problem(what + " event " + std::to_string(i) + " starts at " + Number(event.startTime) +
                        " s, before the event ahead of it (" + Number(events[i - 1].startTime) + " s)");
                orderReported = true;
            }
        }
    }

    void Layers(const LayeredEvents& layers, const std::string& what) {
        if (layers.size() > kPlayableLayers) {
            Problem(what + " has " + std::to_string(layers.size()) + " layers; the play scene sums at most " +
                    std::to_string(kPlayableLayers));
        }
        // Layers beyond the limit are still checked for order and finite times.
        for (size_t j = 0; j < layers.size(); ++j) {
            Events(layers[j], what + " layer " + std::to_string(j));
        }
    }

    void Notes(const std::vector<NoteData>& notes, const std::string& what) {
        for (size_t i = 0; i < notes.size(); ++i) {
            if (!std::isfinite(notes[i].time) || !std::isfinite(notes[i].holdTime)) {
                Problem(what + " note " + std::to_string(i) + " has a time that is not a finite number");
                return;
            }
        }
    }

private:
    std::string prefix_;
    std::vector<std::string>& problems_;
};

} // namespace

std::vector<std::string> ValidateChart(const Chart& chart) {
    std::vector<std::string> problems;
    if (const std::optional<std::string> problem = FindParentProblem(chart.judgeLineList)) {
        problems.push_back(*problem);
    }
    int64_t notes = 0;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        notes += static_cast<int64_t>(line.notesAbove.size() + line.notesBelow.size());
    }
    // Fake notes are part of the count, so the declared number has to include them.
    if (notes != chart.numOfNotes) {
        problems.push_back("numOfNotes is " + std::to_string(chart.numOfNotes) + " but the lines hold " +
                           std::to_string(notes) + " notes");
    }
    for (size_t i = 0; i < chart.judgeLineList.size(); ++i) {
        const JudgeLineSet& line = chart.judgeLineList[i];
        LineCheck check(i, problems);
        if (line.bpm.empty()) {
            check.Problem("no tempo group");
        }
        for (size_t g = 0; g < line.bpm.size(); ++g) {
            // Zero fails the first test, while NaN passes it and is caught by the second; a
            // negative finite tempo is accepted.
            if (!(line.bpm[g].bpm != 0) || !std::isfinite(line.bpm[g].bpm)) {
                check.Problem("tempo group " + std::to_string(g) + " has a tempo of " +
                              Number(line.bpm[g].bpm));
            }
        }
        const size_t lineNotes = line.notesAbove.size() + line.notesBelow.size();
        if (lineNotes > 0 && line.speedEvents.empty()) {
            check.Problem(std::to_string(lineNotes) + " notes but no speed event");
        }
        check.Notes(line.notesAbove, "above");
        check.Notes(line.notesBelow, "below");
        check.Events(line.speedEvents, "speed");
        check.Layers(line.moveXEvents, "moveX");
        check.Layers(line.moveYEvents, "moveY");
        check.Layers(line.rotateEvents, "rotate");
        check.Layers(line.alphaEvents, "alpha");
        // Extended events matter here only when the flag is on and the set exists; a set on a line
        // without the flag is not checked.
        if (line.useCustom && line.customSet) {
            const CustomSet& custom = *line.customSet;
            check.Events(custom.scaleXEvents, "scaleX");
            check.Events(custom.scaleYEvents, "scaleY");
            check.Events(custom.colorEvents, "color");
            check.Events(custom.paintEvents, "paint");
            check.Events(custom.textEvents, "text");
        }
    }
    return problems;
}

} // namespace tovi

// A chart of one still line at the middle of the screen, for tests of the play core: notes made
// plainly (speed 1, size 1, always visible) and placed on it.
#pragma once

#include "chart/Chart.hpp"

#include <vector>

namespace tovi::testing {

inline NoteData MakeNote(NoteType type, double time, float x, double hold = 0) {
    NoteData n;
    n.type = type;
    n.time = time;
    n.holdTime = hold;
    n.positionX = x;
    n.speed = 1;
    n.size = 1;
    n.alpha = 1;
    n.visibleTime = 999999;
    return n;
}

inline Chart StillLineChart(std::vector<NoteData> notes) {
    Chart chart;
    JudgeLineSet line;
    line.bpm = {{120, 0, 0}};
    line.speedEvents = {{0, 9999, 1}};
    line.moveYEvents = {{{0, 1, 0, 0}}};
    line.alphaEvents = {{{0, 1, 1, 1}}};
    line.notesAbove = std::move(notes);
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    return chart;
}

} // namespace tovi::testing

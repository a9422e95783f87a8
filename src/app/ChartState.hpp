// `chart state`: what the play scene shows at one game time, worked out by the play field
// itself on a headless 16:9 screen with nobody touching it: each line's place, turn, opacity,
// scale, colour, text, drawing order and frame of an animated picture, each note in sight, and the
// chart effects active then.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartEffects.hpp"
#include "engine/Color.hpp"
#include "gameplay/PlayField.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovi {

struct PackInfo;

struct LineProbe {
    int32_t index{0};
    // World, play units.
    float x{0};
    float y{0};
    float rotation{0};
    float alpha{0};
    float scaleX{1};
    float scaleY{1};
    Color color;
    std::string text;
    int32_t zOrder{0};
    // The frame an animated line picture shows, of gifFrames; -1 and 0 for a still picture
    // (or an animation that could not be read).
    int32_t gifFrame{-1};
    int32_t gifFrames{0};
};

struct NoteProbe {
    int32_t line{0};
    NoteType type{NoteType::Click};
    float x{0};
    float y{0};
    float alpha{0};
    // Width factor of its picture.
    float size{0};
    // Slant of its picture along the line per unit of height (0 for holds).
    float skew{0};
    // Behind its line before its time on a line that covers such notes: not drawn.
    bool covered{false};
};

struct ChartStateProbe {
    double at{0};
    std::vector<LineProbe> lines;
    std::vector<NoteProbe> notes;
    // The level's effects file, whose effects and videos at `at` are reported too.
    std::shared_ptr<const ChartEffects> effects;
};

// Steps the play from 0 to `at` at `fps` frames a second (the last frame exactly at `at`).
// Animated line pictures are read as the play scene reads them, for their frames' timing.
// Raises ChartSourceError for a chart the play scene refuses. The pack, where the chart has one,
// says how its holds are covered.
ChartStateProbe ProbeChartState(const Chart& chart, double at, const PackInfo* pack = nullptr, int fps = 120);
// What a field that has been stepped to game time `at` shows (a live play's, a preview's).
ChartStateProbe ProbeField(PlayField& field, double at);

std::string FormatChartStateText(const ChartStateProbe& probe);
std::string FormatChartStateJson(const ChartStateProbe& probe);

} // namespace tovi

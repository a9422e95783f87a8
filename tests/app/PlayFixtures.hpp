// Small levels for whole plays: temporary folders with a chart written in the own format and a
// marker music file, still lines, notes of any kind, and the options of a headless play.
#pragma once

#include "app/PlayCommand.hpp"
#include "chart/Chart.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/audio/WavWriter.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi::fixtures {

namespace fs = std::filesystem;

constexpr int kRate = 48000;

// Named by the process: ctest runs cases side by side, each in a process of its own.
inline fs::path TempFolder(const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("tovi-play-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

inline NoteData MakeNote(NoteType type, double time, float x, double hold = 0, bool fake = false) {
    NoteData n;
    n.type = type;
    n.time = time;
    n.holdTime = hold;
    n.positionX = x;
    n.speed = 12;
    n.isFake = fake;
    n.size = 1;
    n.alpha = 1;
    n.visibleTime = 999999;
    return n;
}

// A level line that never moves, turns or fades, at height y.
inline JudgeLineSet StillLine(float y) {
    JudgeLineSet line;
    line.bpm = {{120, 0, 0}};
    line.speedEvents = {{0, 9999, 1}};
    line.moveYEvents = {{{0, 1, y, y}}};
    line.alphaEvents = {{{0, 1, 1, 1}}};
    return line;
}

// One tap at `time` on a still line below the middle.
inline Chart OneNoteChart(double time) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, time, 0)};
    chart.judgeLineList = {line};
    chart.numOfNotes = 1;
    return chart;
}

// Silence with a marker in the left channel only every quarter second, so the music's own
// position can be read from what the device mixed.
inline void WriteMarkerMusic(const fs::path& file, double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
    for (int f = 0; f < frames; f += kRate / 4) {
        samples[static_cast<size_t>(f) * 2] = 0.5f;
    }
    WavWriter writer(file, kRate);
    writer.Write(samples.data(), frames);
}

inline fs::path MakeLevel(const std::string& name, const Chart& chart, double musicSeconds) {
    const fs::path folder = TempFolder(name);
    std::ofstream(folder / "chart.json") << ChartWriter::WriteChart(chart);
    WriteMarkerMusic(folder / "music.wav", musicSeconds);
    return folder;
}

inline PlayOptions Options(const fs::path& data) {
    PlayOptions options;
    options.headless = true;
    options.dataDir = data.string();
    return options;
}

} // namespace tovi::fixtures

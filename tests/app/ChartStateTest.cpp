#include "app/ChartState.hpp"

#include "app/ChartSource.hpp"
#include "app/CommandLine.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tovi {
namespace {

const std::string kFixtures = std::string(TOVI_APP_FIXTURES) + "/newer/";

ChartStateProbe Probe(const std::string& name, double at) {
    const ChartSource source = LoadChartSource(kFixtures + name, false);
    return ProbeChartState(*source.chart, at);
}

// The parent turns the child's offset in the RPE frame (x units of 675 / 9, y of 450 / 5).
std::pair<float, float> Turned(float px, float py, float parentDegrees, float rx, float ry) {
    const double r = parentDegrees * 3.14159265358979 / 180;
    const double x = rx * std::cos(r) - ry * std::sin(r);
    const double y = rx * std::sin(r) + ry * std::cos(r);
    return {px + static_cast<float>(x / 75), py + static_cast<float>(y / 90)};
}

TEST(ChartState, ParentChainsTurnAndCarryTheirChildren) {
    const ChartStateProbe probe = Probe("parents.json", 1.0);
    ASSERT_EQ(probe.lines.size(), 4u);
    // Line 0 at RPE (135, 0) turned 90 clockwise; line 1 offset (90, 0) and rotates with it.
    EXPECT_NEAR(probe.lines[0].x, 1.8f, 1e-4f);
    EXPECT_NEAR(probe.lines[0].rotation, -90.0f, 1e-4f);
    const auto [x1, y1] = Turned(1.8f, 0, -90, 90, 0);
    EXPECT_NEAR(probe.lines[1].x, x1, 1e-4f);
    EXPECT_NEAR(probe.lines[1].y, y1, 1e-4f);
    EXPECT_NEAR(probe.lines[1].rotation, -120.0f, 1e-4f);
    // Lines 2 and 3 hang on line 1 at (0, 45): only 3 takes its turn as well.
    const auto [x2, y2] = Turned(x1, y1, -120, 0, 45);
    for (const size_t l : {2u, 3u}) {
        EXPECT_NEAR(probe.lines[l].x, x2, 1e-4f) << l;
        EXPECT_NEAR(probe.lines[l].y, y2, 1e-4f) << l;
    }
    EXPECT_NEAR(probe.lines[2].rotation, -10.0f, 1e-4f);
    EXPECT_NEAR(probe.lines[3].rotation, -120.0f, 1e-4f);
    // The note of line 2 is drawn in its line's frame.
    ASSERT_EQ(probe.notes.size(), 1u);
    EXPECT_EQ(probe.notes[0].line, 2);
    const double r = -10 * 3.14159265358979 / 180;
    const double up = probe.notes[0].y - y2;
    const double across = probe.notes[0].x - x2;
    EXPECT_NEAR(std::atan2(up, across), r + 3.14159265358979 / 2, 1e-4);
}

TEST(ChartState, BezierSliceAndTempoFactor) {
    const ChartStateProbe at1 = Probe("shapes.json", 1.0);
    // Bézier (0.25, 0.1, 0.25, 1) halfway, on 9 units; InQuad sliced 0.5 ... 1 halfway, on 5.
    EXPECT_NEAR(at1.lines[0].x, 9 * 0.80240f, 2e-3f);
    EXPECT_NEAR(at1.lines[0].y, 5 * (0.5625f - 0.25f) / 0.75f, 1e-4f);
    // Beat 1 of a line at bpmfactor 2 is second 2.
    EXPECT_FLOAT_EQ(at1.lines[1].x, 0.0f);
    EXPECT_FLOAT_EQ(Probe("shapes.json", 2.5).lines[1].x, 9.0f);
}

TEST(ChartState, ControlsFollowTheNotesDistance) {
    const ChartStateProbe probe = Probe("controls.json", 0.0);
    ASSERT_EQ(probe.notes.size(), 2u);
    // Distances 120 and 480 RPE units: alpha 1 -> 0 over 900, size 2 -> 1 over 450, pos 1 -> 3 over 900.
    const struct {
        float alpha, size, pos;
    } expected[] = {{1 - 120.0f / 900, 2 - 120.0f / 450, 1 + 2 * 120.0f / 900},
                    {1 - 480.0f / 900, 1, 1 + 2 * 480.0f / 900}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(probe.notes[i].alpha, expected[i].alpha, 1e-4f) << i;
        EXPECT_NEAR(probe.notes[i].size, 0.234f * expected[i].size, 1e-4f) << i;
        EXPECT_NEAR(probe.notes[i].x, 1.8f * expected[i].pos, 1e-4f) << i;
    }
}

TEST(ChartState, CoveredNotesUnderNegativeSpeed) {
    const ChartStateProbe probe = Probe("cover.json", 1.0);
    ASSERT_EQ(probe.notes.size(), 2u);
    for (const NoteProbe& note : probe.notes) {
        // Line 0 covers; line 1 (isCover 0) shows the note coming from below.
        EXPECT_EQ(note.covered, note.line == 0) << note.line;
        EXPECT_LT(note.y, 0.0f);
    }
}

TEST(ChartState, CommandPrintsJsonAndRefusesLoops) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string file = kFixtures + "parents.json";
    const char* argv[] = {"toviplayer", "chart", "state", file.c_str(), "--at", "1", "--json"};
    ASSERT_EQ(RunCommandLine(7, argv, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("\"rotation\":-120"), std::string::npos) << out.str();

    Chart loop;
    loop.judgeLineList.resize(2);
    loop.judgeLineList[0].father = 1;
    loop.judgeLineList[1].father = 0;
    try {
        ProbeChartState(loop, 1.0);
        ADD_FAILURE() << "a loop of parents was played";
    } catch (const ChartSourceError& e) {
        EXPECT_NE(std::string(e.what()).find("loop: 0 -> 1 -> 0"), std::string::npos) << e.what();
    }
    const char* bad[] = {"toviplayer", "chart", "state", file.c_str(), "--at", "nan"};
    EXPECT_EQ(RunCommandLine(6, bad, out, err), 2);
}

} // namespace
} // namespace tovi

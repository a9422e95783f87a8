#include "app/ChartState.hpp"

#include "PlayFixtures.hpp"
#include "RunTool.hpp"
#include "app/ChartSource.hpp"
#include "app/CommandLine.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tovi {
namespace {

const std::string kFixtures = std::string(TOVI_APP_FIXTURES) + "/newer/";
namespace fs = std::filesystem;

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

TEST(ChartState, APackWhoseHoldsAreCoveredByTheirTailsShowsTheOnesReachingAboveTheLine) {
    // The line scrolls backwards until 5 s: at 1 s the hold at x -2 (4 s ... 8 s) has its head
    // beneath the line and its tail above; the one at x 2 (2 s ... 3 s) lies beneath it whole.
    Chart chart;
    JudgeLineSet line = fixtures::StillLine(0);
    line.speedEvents = {{0, 5, -1}, {5, 9999, 4}};
    line.notesAbove = {fixtures::MakeNote(NoteType::Hold, 4, -2, 4),
                       fixtures::MakeNote(NoteType::Hold, 2, 2, 1)};
    for (NoteData& note : line.notesAbove) {
        note.speed = 1;
    }
    chart.numOfNotes = 2;
    chart.judgeLineList = {line};
    const fs::path folder = fixtures::MakeLevel("chart-state-tails", chart, 9);
    for (const auto& [byTail, expected] :
         {std::pair{false,
                    "note on line 0: hold, x 2.0000, y -0.5000, alpha 1.0000, size 0.2340, covered\n"
                    "note on line 0: hold, x -2.0000, y -1.5000, alpha 1.0000, size 0.2340, covered\n"},
          std::pair{true,
                    "note on line 0: hold, x -2.0000, y 0.0000, alpha 1.0000, size 0.2106\n"
                    "note on line 0: hold, x 2.0000, y -0.5000, alpha 1.0000, size 0.2340, covered\n"}}) {
        std::ofstream(folder / "info.yml")
            << "chart: chart.json\nmusic: music.wav\nholdPartialCover: " << (byTail ? "true" : "false")
            << "\n";
        const Outcome state = RunTool({"chart", "state", folder.string(), "--at", "1"});
        ASSERT_EQ(state.code, 0) << state.err;
        EXPECT_TRUE(state.out.ends_with(expected)) << byTail << "\n" << state.out;
    }
    fs::remove_all(folder);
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

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four frames shown 0.1, 0.2, 0.3 and 0.4 s.
const std::string kFramesGif = FileBytes(fs::path(TOVI_ENGINE_FIXTURES) / "frames.gif");

// A level folder with gif.json and `gif` as its line picture frames.gif.
class GifLevel {
public:
    explicit GifLevel(const std::string& gif, const std::string& name = "level")
        : folder_(fs::temp_directory_path() / ("tovi-gif-" + std::to_string(::getpid()) + "-" + name)) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(kFixtures + "gif.json", folder_ / "chart.json");
        std::ofstream(folder_ / "frames.gif", std::ios::binary) << gif;
    }
    ~GifLevel() { fs::remove_all(folder_); }
    GifLevel(const GifLevel&) = delete;
    GifLevel& operator=(const GifLevel&) = delete;

    const fs::path& folder() const { return folder_; }
    ChartStateProbe Probe(double at) const {
        const ChartSource source = LoadChartSource(folder_.string(), false);
        return ProbeChartState(*source.chart, at);
    }

private:
    fs::path folder_;
};

TEST(ChartState, GifEventsPickTheFrameAndTheGifLoopsOutsideThem) {
    const GifLevel level(kFramesGif);
    const struct {
        double at;
        int frame;
    } cases[] = {
        // Looping at its own delays: 0 ... 0.1 ... 0.3 ... 0.6 ... 1.
        {0.05, 0},
        {0.2, 1},
        {0.45, 2},
        {0.8, 3},
        {1.2, 1},
        // 0 -> 1 linear from 2 s to 4 s: a quarter of the way per frame, the end on the last.
        {2.1, 0},
        {2.6, 1},
        {3.3, 2},
        {3.9, 3},
        {4.0, 3},
        // Between the events and after them it loops again, by game time.
        {4.45, 2},
        {5.5, 2},
        // 1 -> 0 over InQuad from 6 s to 8 s: at 7.2 s the value is 1 - 0.6^2 = 0.64 (linear: 0.4).
        {6.5, 3},
        {7.2, 2},
        {7.9, 0},
        {9.7, 3},
    };
    for (const auto& c : cases) {
        const ChartStateProbe probe = level.Probe(c.at);
        ASSERT_EQ(probe.lines.size(), 2u);
        EXPECT_EQ(probe.lines[0].gifFrame, c.frame) << c.at;
        EXPECT_EQ(probe.lines[0].gifFrames, 4) << c.at;
        // The other line has a still picture.
        EXPECT_EQ(probe.lines[1].gifFrame, -1) << c.at;
    }
    const Outcome text = RunTool({"chart", "state", level.folder().string(), "--at", "3.3"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find(", frame 2 of 4\n"), std::string::npos) << text.out;
    const Outcome json = RunTool({"chart", "state", level.folder().string(), "--at", "3.3", "--json"});
    EXPECT_NE(json.out.find("\"gifFrame\":2,\"gifFrames\":4"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"gifFrame\":null,\"gifFrames\":0"), std::string::npos) << json.out;

    // The animation is played: only the incline events are listed as not honoured.
    const Outcome info = RunTool({"chart", "info", level.folder().string(), "--json"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("\"isGif\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"gifEvents\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"unsupportedFields\":[\"inclineEvents (ignored)\"]"), std::string::npos)
        << info.out;
}

TEST(ChartState, ABadGifLeavesTheLineItsStillPicture) {
    std::string damaged = kFramesGif;
    damaged[kFramesGif.find("\x21\xF9", 40)] = '\x99';
    std::string huge = kFramesGif;
    // A 4200 x 4200 screen: four frames of 17.6 M pixels.
    huge[6] = huge[8] = static_cast<char>(4200 & 0xFF);
    huge[7] = huge[9] = static_cast<char>(4200 >> 8);
    std::string wide = kFramesGif;
    wide[6] = static_cast<char>(20000 & 0xFF);
    wide[7] = static_cast<char>(20000 >> 8);
    const struct {
        const char* name;
        std::string gif;
        std::string message;
    } cases[] = {
        {"damaged", damaged, "the image cannot be decoded: the GIF is damaged: byte "},
        {"truncated", kFramesGif.substr(0, 120), "the image cannot be decoded: the GIF is cut short"},
        {"frame over the bounds", wide, "the picture is 20000 x 6 pixels, more than a picture may have"},
        {"animation over the bounds", huge,
         "the animation has 4 frames of 4200 x 4200 pixels, more than an animation may hold"},
        {"not a picture", "GIF? no", "not a GIF, PNG, JPEG or BMP image"},
    };
    for (const auto& c : cases) {
        const GifLevel level(c.gif, c.name);
        const fs::path gif = level.folder() / "frames.gif";
        const Outcome state = RunTool({"chart", "state", level.folder().string(), "--at", "3.3", "--json"});
        ASSERT_EQ(state.code, 0) << c.name << ": " << state.err;
        EXPECT_NE(state.err.find("toviplayer: warning: Line picture " + gif.string() +
                                 " cannot be shown: ImageError: " + gif.string() + ": " + c.message),
                  std::string::npos)
            << c.name << ": " << state.err;
        // The line plays on with its still picture.
        EXPECT_NE(state.out.find("\"gifFrame\":null"), std::string::npos) << c.name;
        EXPECT_EQ(state.out.find("\"gifFrame\":2"), std::string::npos) << c.name;
    }
}

TEST(ChartState, SkewFollowsTheNotesDistanceAndSparesHolds) {
    // Skew 0 at the line to 1 at 450 RPE units, linear; notes come 120 RPE units a second.
    const ChartStateProbe at0 = Probe("skew.json", 0.0);
    const auto find = [](const ChartStateProbe& probe, NoteType type, bool below) {
        const auto it = std::find_if(probe.notes.begin(), probe.notes.end(), [&](const NoteProbe& n) {
            return n.type == type && (n.y < 0) == below;
        });
        return it == probe.notes.end() ? nullptr : &*it;
    };
    const struct {
        double at;
        NoteType type;
        bool below;
        float skew;
    } cases[] = {
        {0.0, NoteType::Click, false, 120.0f / 450},
        {0.0, NoteType::Drag, false, 360.0f / 450},
        // Past the last keyframe its value holds, on either side of the line.
        {0.0, NoteType::Click, true, 1.0f},
        {2.0, NoteType::Drag, false, 120.0f / 450},
        {2.5, NoteType::Drag, false, 60.0f / 450},
        // Holds are never slanted.
        {0.0, NoteType::Hold, false, 0.0f},
        {0.5, NoteType::Hold, false, 0.0f},
    };
    for (const auto& c : cases) {
        const ChartStateProbe probe = c.at == 0.0 ? at0 : Probe("skew.json", c.at);
        const NoteProbe* note = find(probe, c.type, c.below);
        ASSERT_NE(note, nullptr) << c.at << " " << static_cast<int>(c.type);
        EXPECT_NEAR(note->skew, c.skew, 1e-4f) << c.at << " " << static_cast<int>(c.type);
    }
    const Outcome text = RunTool({"chart", "state", kFixtures + "skew.json", "--at", "0"});
    EXPECT_NE(text.out.find("drag, x 0.0000, y 4.0000, alpha 1.0000, size 0.2340, skew 0.8000"),
              std::string::npos)
        << text.out;
    const Outcome info = RunTool({"chart", "info", kFixtures + "skew.json", "--json"});
    EXPECT_NE(info.out.find("\"skewControl\""), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("unsupportedFields\":[\""), std::string::npos) << info.out;
}

} // namespace
} // namespace tovi

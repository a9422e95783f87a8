// The chart tool on a pack with an effects file: `chart state` gives keyframed variables at
// their eased values, `chart info` lists effects, shaders, videos, warnings and pack keys.
#include "../engine/NumberedVideo.hpp"
#include "../prefs/TempFolder.hpp"
#include "RunTool.hpp"
#include "engine/Files.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <simdjson.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// 60 beats a minute, so beats are seconds. amount: 0 until 1 s, linear to 12 at 3 s, then back
// to 0 at 5 s along RPE easing 2 (out-sine); the effect lasts from 0 to 6 s.
constexpr const char* kExtra = R"({
  "bpm": [{"time": [0, 0, 1], "bpm": 60}],
  "effects": [
    {"start": [0, 0, 1], "end": [6, 0, 1], "shader": "/fx/wobble.glsl", "global": true,
     "vars": {"amount": [
        {"startTime": [1, 0, 1], "endTime": [3, 0, 1], "easingType": 1, "start": 0, "end": 12},
        {"startTime": [3, 0, 1], "endTime": [5, 0, 1], "easingType": 2, "start": 12, "end": 0}],
      "centre": [0.25, 0.75]}},
    {"start": [2, 0, 1], "end": [4, 0, 1], "shader": "glitch"},
    {"start": [0, 0, 1], "end": [1, 0, 1], "shader": "sepia"}
  ],
  "videos": [{"path": "bga.mp4", "time": [1, 1, 2], "scale": "fit", "dim": 0.25}]
})";

// The text between percent signs after each uniform gives its default: `chart info` is expected to
// list amount as 0 and centre as 0.5 0.5. The pack's own centre, 0.25 0.75, differs on purpose
// from that default, so the tests can tell the two apart.
constexpr const char* kWobble = "precision mediump float;\n"
                                "uniform float amount; // %0.0%\n"
                                "uniform vec2 centre; // %0.5, 0.5%\n";

// Both tests read one pack folder, built once before the first of them. A test that changed it
// would change what the other sees, so a different pack needs a folder of its own, as at the end
// of the info test.
class EffectsPack : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const fs::path& pack = folder_->Path();
        fs::copy_file(TOVI_SAMPLE_CHART, pack / "chart.json");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(pack / "extra.json") << kExtra;
        // An ofstream creates no folders, so without this the shader below would silently not be
        // written.
        fs::create_directory(pack / "fx");
        std::ofstream(pack / "fx/wobble.glsl") << kWobble;
        // One key the tool honours (backgroundDim) and one it doesn't (tip), for the two lists of
        // pack keys in `chart info`.
        std::ofstream(pack / "info.yml") << "name: Effects\nchart: chart.json\nbackgroundDim: 0.1\ntip: hi\n";
        testing_video::WriteNumberedVideo(pack / "bga.mp4", 20, 10);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Pack() { return folder_->Path().string(); }

    // Owned by the suite and valid only between the two hooks above.
    static inline TempFolder* folder_ = nullptr;
};

TEST_F(EffectsPack, ChartStateEasesKeyframedVariables) {
    // At 0.5 s amount still holds its first value, and sepia, though in its time span, isn't
    // counted. At 2 s the linear ramp is halfway, 12 * 0.5 = 6, and glitch counts from its very
    // start. At 4 s the ease is halfway: 12 - 12 * sin(pi / 4) is about 3.51, and glitch, ending
    // at 4, is already out.
    const struct {
        const char* at;
        double amount;
        size_t active;
    } cases[] = {
        {"0.5", 0, 1},
        {"2", 6, 2},
        {"4", 12 - 12 * std::sin(3.14159265358979 / 4), 1},
    };
    for (const auto& c : cases) {
        const Outcome state = RunTool({"chart", "state", Pack(), "--at", c.at, "--json"});
        ASSERT_EQ(state.code, 0) << state.err;
        // The parser owns the memory behind root and effects, so it must outlive both.
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        ASSERT_EQ(parser.parse(state.out).get(root), simdjson::SUCCESS) << state.out;
        simdjson::dom::array effects;
        ASSERT_EQ(root["effects"].get_array().get(effects), simdjson::SUCCESS) << state.out;
        // Fatal on a mismatch, because the lookups below index into this array.
        ASSERT_EQ(effects.size(), c.active) << c.at;
        const simdjson::dom::element wobble = effects.at(0);
        // These conversions throw when a key is missing or has another type, which also fails the
        // test.
        EXPECT_EQ(int64_t(wobble["entry"]), 0);
        EXPECT_EQ(std::string_view(wobble["shader"]), "/fx/wobble.glsl");
        EXPECT_TRUE(bool(wobble["global"]));
        EXPECT_NEAR(double(wobble["vars"]["amount"]), c.amount, 1e-4) << c.at;
        EXPECT_DOUBLE_EQ(double(wobble["vars"]["centre"].at(1)), 0.75);
        if (c.active == 2) {
            EXPECT_EQ(std::string_view(effects.at(1)["shader"]), "glitch");
            // The pack's glitch entry sets no variables, so its values come from the shader's
            // defaults.
            EXPECT_DOUBLE_EQ(double(effects.at(1)["vars"]["rate"]), 0.6) << "a default";
        }
        EXPECT_NE(state.err.find("effects[2].shader: \"sepia\" is not a built-in shader"), std::string::npos)
            << "the warning reaches the log: " << state.err;
    }

    const Outcome text = RunTool({"chart", "state", Pack(), "--at", "2"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("effects[0]: /fx/wobble.glsl (custom), over everything: amount 6 (keyframes), "
                            "centre 0.25 0.75 (constant)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("effects[1]: glitch (built-in), over the chart only: power 0.3 (default)"),
              std::string::npos)
        << text.out;
    // The video starts at beat 1 + 1/2, or 1.5 s, so at 2 s it is 0.5 s in.
    EXPECT_NE(text.out.find("videos[0]: bga.mp4 at 0.500 s, alpha 1, dim 0.25, fit\n"), std::string::npos)
        << text.out;
}

TEST_F(EffectsPack, ChartInfoListsEffectsShadersVideosAndPackKeys) {
    const Outcome info = RunTool({"chart", "info", Pack()});
    ASSERT_EQ(info.code, 0) << info.err;
    // Each piece is searched for on its own, so their order isn't checked. The file has three
    // effects but two are counted: sepia becomes the one warning. The video's line stops after
    // "2.0", which leaves the digits that follow free.
    for (const std::string expected : {
             "Effects: 2\n",
             "  effects[0] /fx/wobble.glsl, 0.000 ... 6.000 s, over everything: amount 2 keyframes, centre "
             "0.25 0.75\n",
             "  effects[1] glitch, 2.000 ... 4.000 s, over the chart only\n",
             "Shaders: 2\n",
             "  /fx/wobble.glsl (custom): amount float = 0, centre vec2 = 0.5 0.5\n",
             "  glitch (built-in): power float = 0.3, rate float = 0.6, speed float = 5, blockCount float = "
             "30.5, "
             "colorRate float = 0.01\n",
             "Videos: 1\n",
             "  videos[0] bga.mp4 from 1.500 s, fit, alpha 1, dim 0.25: 160 x 96, 2.0",
             "Effect warnings: 1\n",
             "Pack play keys: backgroundDim 0.1, lineLength not given, aspectRatio not given, "
             "holdPartialCover false (all honoured)\n",
             "Pack keys not honoured: tip\n",
         }) {
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
    }

    const Outcome json = RunTool({"chart", "info", Pack(), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(json.out).get(root), simdjson::SUCCESS) << json.out;
    // This object holds the effect list under a second "effects" key, beside the shaders, videos
    // and warnings.
    const simdjson::dom::element effects = root["effects"];
    EXPECT_EQ(effects["effects"].get_array().size(), 2u);
    EXPECT_EQ(std::string_view(effects["effects"].at(0)["vars"]["amount"]["from"]), "keyframes");
    EXPECT_EQ(std::string_view(effects["effects"].at(1)["vars"]["rate"]["from"]), "default");
    // Parameters follow the order of the uniforms in the shader, so index 1 is centre.
    EXPECT_EQ(std::string_view(effects["shaders"].at(0)["parameters"].at(1)["type"]), "vec2");
    EXPECT_EQ(int64_t(effects["videos"].at(0)["width"]), testing_video::kWidth);
    // The key must be present and null; a missing one fails as well.
    EXPECT_TRUE(effects["videos"].at(0)["problem"].is_null());
    EXPECT_EQ(effects["warnings"].get_array().size(), 1u);
    EXPECT_DOUBLE_EQ(double(root["pack"]["backgroundDim"]), 0.1);
    EXPECT_EQ(std::string_view(root["pack"]["notHonoured"].at(0)), "tip");

    // Without an effects file.
    TempFolder plain;
    // Only the chart is copied, so this folder has no extra.json.
    fs::copy_file(TOVI_SAMPLE_CHART, plain / "chart.json");
    const Outcome none = RunTool({"chart", "info", plain.Path().string()});
    EXPECT_NE(none.out.find("Effects file: none\n"), std::string::npos) << none.out;
}

} // namespace
} // namespace tovi

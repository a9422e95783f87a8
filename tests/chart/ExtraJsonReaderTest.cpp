// The effects file: its beats in seconds by its own tempo list, effects with built-in and custom
// shaders, videos, and the files that are broken or name places outside the level folder.
#include "chart/ExtraJsonReader.hpp"

#include "../play/LevelFiles.hpp"
#include "../prefs/TempFolder.hpp"
#include "chart/EffectShaders.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

using Files = testing_levels::LevelFiles;

// Gives exactly two parameters, amount and desat, both 0 by default; the sampler has no default in
// a comment and stays out. TheExamplePack compares the loaded source with this whole text, so a
// change here is followed there by itself, except for the parameters' count and order.
constexpr const char* kWobble = "#version 100\n"
                                "precision mediump float;\n"
                                "varying vec2 uv;\n"
                                "uniform sampler2D screenTexture;\n"
                                "uniform float amount; // %0.0% horizontal wobble in pixels\n"
                                "uniform float desat;  // %0.0% 0 = colour, 1 = grey\n"
                                "void main() { gl_FragColor = texture2D(screenTexture, uv); }\n";

// The example pack: two tempos, a built-in and a custom shader, a video.
constexpr const char* kExample = R"({
  "bpm": [ { "time": [0, 0, 1], "bpm": 150.0 }, { "time": [64, 0, 1], "bpm": 180.0 } ],
  "effects": [
    { "start": [16, 0, 1], "end": [18, 0, 1], "shader": "shockwave",
      "vars": { "centerX": 0.5, "centerY": 0.4,
                "progress": [ { "startTime": [16, 0, 1], "endTime": [18, 0, 1],
                                "easingType": 1, "start": 0.0, "end": 1.0 } ] } },
    { "start": [32, 0, 1], "end": [40, 0, 1], "shader": "/fx/wobble.glsl", "global": true,
      "vars": { "amount": [ { "startTime": [36, 0, 1], "endTime": [40, 0, 1], "easingType": 1, "start": 12.0, "end": 0.0 },
                            { "startTime": [32, 0, 1], "endTime": [36, 0, 1], "easingType": 1, "start": 0.0, "end": 12.0 } ],
                "desat": 0.5 } },
    { "start": [66, 0, 1], "end": [70, 1, 4], "shader": "shockwave", "unknownKey": 3 }
  ],
  "videos": [ { "path": "bga.mp4", "time": [8, 1, 2], "scale": "inside", "alpha": 1.0, "dim": 0.4 } ]
})";

// The text as a JSON string holds it.
std::string Escaped(std::string_view text) {
    std::string out;
    // Only backslashes are doubled: the path /..\secret.glsl has to stand as /..\\secret.glsl in
    // the JSON for the reader to get the single one back. Quotes and control characters go through
    // as they are, so a path holding them would break the JSON text.
    for (const char c : text) {
        out += c == '\\' ? "\\\\" : std::string(1, c);
    }
    return out;
}

// GoogleTest makes a new fixture object for each test, so each test has a temporary folder of its
// own, and level names need to differ only within one test.
class ExtraJsonFolder : public testing::Test {
protected:
    // Writes the files under the temporary folder and returns the level's path as the readers take
    // it. An empty name stands for the temporary folder itself, which PathsThatClimbOut uses to
    // put files beside its level.
    std::string Level(const std::string& name, const Files& files) {
        return testing_levels::WriteLevel(temp_.Path() / name, files);
    }

    // The effects of a folder holding `extra` and the files the cases name.
    ChartEffects Read(const std::string& name, const std::string& extra,
                      std::span<const BpmGroup> tempo = {}) {
        // The same helper files go in each time, so a case can name the working shader, the broken
        // one or the video without setting anything up. BadFilesAndTheirMessages calls this with
        // one name for all its cases, so each extra.json has to replace the one before.
        const std::string folder = Level(name, {{"extra.json", extra},
                                                {"fx/wobble.glsl", kWobble},
                                                {"fx/broken.glsl", "uniform float x; // %one%\n"},
                                                {"bga.mp4", "not looked into here"}});
        std::optional<ChartEffects> effects = ReadLevelEffects(folder, tempo);
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one. Without a result the caller gets empty effects and fails on
        // its own checks too.
        EXPECT_TRUE(effects.has_value());
        return effects ? std::move(*effects) : ChartEffects{};
    }

    // Has to outlive the reads and the path comparisons in a test, which is why it is a member and
    // not a local of Level.
    TempFolder temp_;
};

TEST_F(ExtraJsonFolder, TheExamplePack) {
    const ChartEffects effects = Read("example", kExample);
    // No warnings also means that the key unknownKey in the third effect is passed over silently,
    // unlike an unknown name inside vars, which is warned about.
    EXPECT_EQ(effects.warnings, std::vector<std::string>{});
    ASSERT_EQ(effects.effects.size(), 3u);
    ASSERT_EQ(effects.shaders.size(), 2u) << "the second shockwave shares the first's shader";

    // 150 beats a minute: 0.4 s a beat.
    const ChartEffect& wave = effects.effects[0];
    // Beat 16 x 0.4 s = 6.4 s, and the end at beat 18 gives 7.2 s.
    EXPECT_DOUBLE_EQ(wave.start, 6.4);
    EXPECT_DOUBLE_EQ(wave.end, 7.2);
    EXPECT_FALSE(wave.global);
    const EffectShader& shockwave = effects.shaders[wave.shader];
    EXPECT_EQ(shockwave.builtin, BuiltinShader::Shockwave);
    // An effect holds one value for each parameter of its shader, in the shader's order, whether
    // the file names it or not. That is why index i serves both lists here and in the loop below.
    ASSERT_EQ(wave.values.size(), shockwave.parameters.size());
    for (size_t i = 0; i < wave.values.size(); ++i) {
        const std::string& name = shockwave.parameters[i].name;
        // These are the three names under vars in the example's first effect; for the others the
        // written flag must be false and the constant must be the shader's default.
        const bool written = name == "centerX" || name == "centerY" || name == "progress";
        EXPECT_EQ(wave.values[i].written, written) << name;
        if (name == "centerY") {
            EXPECT_FLOAT_EQ(wave.values[i].constant.v[0], 0.4f);
        } else if (name == "progress") {
            // ASSERT before keyframes[0] is read. The keyframe's beats go through the same tempo
            // list as the effect's own, so its start is 6.4 s too.
            ASSERT_EQ(wave.values[i].keyframes.size(), 1u);
            EXPECT_DOUBLE_EQ(wave.values[i].keyframes[0].startTime, 6.4);
            EXPECT_FLOAT_EQ(wave.values[i].keyframes[0].end.v[0], 1);
        } else if (!written) {
            EXPECT_EQ(wave.values[i].constant, shockwave.parameters[i].defaultValue) << name;
        }
    }

    const ChartEffect& wobble = effects.effects[1];
    const EffectShader& custom = effects.shaders[wobble.shader];
    EXPECT_TRUE(wobble.global);
    EXPECT_EQ(custom.builtin, std::nullopt);
    // The name keeps the path as the level wrote it, with its leading slash, while file is the
    // place on disk. A custom shader has no builtin value, which tells the two kinds apart.
    EXPECT_EQ(custom.name, "/fx/wobble.glsl");
    // Compared as paths and not as strings, so that a different way of writing the separators does
    // not count.
    EXPECT_EQ(fs::path(custom.file), fs::path(temp_.Path() / "example/fx/wobble.glsl"));
    EXPECT_EQ(custom.source, kWobble);
    ASSERT_EQ(custom.parameters.size(), 2u);
    EXPECT_EQ(custom.parameters[0].name, "amount");
    const std::vector<EffectKeyframe>& amount = wobble.values[0].keyframes;
    ASSERT_EQ(amount.size(), 2u);
    // The file lists the keyframe of beats 36 to 40 first. After sorting, the one from beat 32
    // leads: 32 x 0.4 = 12.8 s, and the last ends at 40 x 0.4 = 16 s.
    EXPECT_DOUBLE_EQ(amount[0].startTime, 12.8) << "keyframes are sorted by their start";
    EXPECT_DOUBLE_EQ(amount[1].endTime, 16.0);
    EXPECT_FLOAT_EQ(wobble.values[1].constant.v[0], 0.5f);

    // Past beat 64 the tempo is 180: 64 * 0.4 + 6.25 / 3.
    EXPECT_DOUBLE_EQ(effects.effects[2].start, 25.6 + 2.0 / 3);
    // The end [70, 1, 4] is beat 70.25, which is 6.25 beats past the change at 64; at 180 a beat
    // lasts 1/3 s, so the end is 25.6 + 2.0833 = 27.6833 s.
    EXPECT_NEAR(effects.effects[2].end, 25.6 + 6.25 / 3, 1e-5);

    ASSERT_EQ(effects.videos.size(), 1u);
    const BackgroundVideo& video = effects.videos[0];
    EXPECT_EQ(video.name, "bga.mp4");
    EXPECT_EQ(fs::path(video.file), fs::path(temp_.Path() / "example/bga.mp4"));
    // The time [8, 1, 2] is beat 8.5, and 8.5 x 0.4 = 3.4 s.
    EXPECT_DOUBLE_EQ(video.start, 3.4);
    EXPECT_EQ(video.scale, VideoScale::Inside);
    EXPECT_FLOAT_EQ(video.alpha.constant.v[0], 1);
    EXPECT_FLOAT_EQ(video.dim.constant.v[0], 0.4f);
}

// A triple is whole + numerator / denominator. [10, 1, 2] is beat 10.5: eight beats at 0.5 s make
// 4 s, the other 2.5 at 1 s bring it to 6.5. The numerator may be negative or larger than the
// denominator: [12, 4, 1] is beat 16, so 4 + 8 = 12 s. Fractions in the triple itself are cut off,
// so [2.9, 0, 1.5] reads as [2, 0, 1] and gives 1 s. Beats before 0 run on backwards at the first
// tempo.
TEST_F(ExtraJsonFolder, BeatTriples) {
    // At 120 beats a minute a beat is half a second; from beat 8 on, at 60, a second.
    const struct {
        const char* beat;
        double seconds;
    } cases[] = {
        {"[0, 0, 1]", 0},     {"[10, 1, 2]", 6.5}, {"[1, 3, 4]", 0.875}, {"[0, 6, 4]", 0.75},
        {"[8, 0, 1]", 4},     {"[9, 1, 2]", 5.5},  {"[-2, 0, 1]", -1},   {"[2.9, 0, 1.5]", 1},
        {"[1, -1, 2]", 0.25}, {"[12, 4, 1]", 12},
    };
    for (const auto& c : cases) {
        // The end at beat 100 lies after all the starts in the list, since an effect that does not
        // end after it starts would be left out and there would be no start to compare.
        const std::string text = R"({"bpm": [{"time": [0, 0, 1], "bpm": 120}, {"time": [8, 0, 1], "bpm": 60}],
            "effects": [{"start": )" +
                                 std::string(c.beat) + R"(, "end": [100, 0, 1], "shader": "pixel"}]})";
        const ChartEffects effects = ReadExtraJson(text, temp_.Path().string(), {});
        // Prints the warnings on failure, as they hold the reason an effect was left out; the
        // ASSERT also guards the access to effects[0] below.
        ASSERT_EQ(effects.effects.size(), 1u) << c.beat << ": " << testing::PrintToString(effects.warnings);
        EXPECT_NEAR(effects.effects[0].start, c.seconds, 1e-9) << c.beat;
    }
}

// There are three grades of failure. A fault in the file's frame, such as its JSON, its tempo list
// or the type of effects, drops all effects, even good ones. A fault inside one effect or video
// drops that entry alone. An unknown parameter or video scale costs only the value, and the entry
// stays.
TEST_F(ExtraJsonFolder, BadFilesAndTheirMessages) {
    const std::string tempo = R"("bpm": [{"time": [0, 0, 1], "bpm": 60}])";
    // Wraps the entries in a valid tempo list of one beat a second, so that the entry under test
    // is the only thing that can be at fault.
    const auto effect = [](const std::string& body) {
        return R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}], "effects": [)" + body + "]}";
    };
    // Stands beside a faulty entry or tempo to show how far the damage goes: it survives the
    // unknown shader, which leaves 1 effect, but not the tempo of 0, which leaves none.
    const std::string good = R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "grayscale"})";
    const struct {
        const char* name;
        std::string text;
        // The number of effects that remain. Videos are not counted here, so the video cases are
        // told apart by their warnings only.
        size_t effects;
        // The full list in order, so a surplus warning fails as well. An empty object gives none:
        // a missing tempo list matters only once there is something to time. The broken shader
        // used by two effects is reported for both, each with its own index.
        std::vector<std::string> warnings;
    } cases[] = {
        {"not json",
         "{\"bpm\": [",
         0,
         {"extra.json: not valid JSON: byte 9 (line 1, column 10): Invalid value.; no effects are shown"}},
        {"a list",
         "[]",
         0,
         {"extra.json: top level: expected an object holding bpm, effects and videos; no effects are shown"}},
        {"empty object", "{}", 0, {}},
        {"tempo of 0",
         R"({"bpm": [{"time": [0, 0, 1], "bpm": 0}], "effects": [)" + good + "]}",
         0,
         {"extra.json: bpm[0].bpm: the tempo is not above 0; no effects are shown"}},
        {"tempo without time",
         R"({"bpm": [{"bpm": 120}], "effects": [)" + good + "]}",
         0,
         {"extra.json: bpm[0].time: missing; no effects are shown"}},
        {"effects not a list",
         "{" + tempo + R"(, "effects": {"a": 1}})",
         0,
         {"extra.json: effects: expected a list; no effects are shown"}},
        {"no tempo, none in the chart",
         R"({"effects": [)" + good + "]}",
         0,
         {"extra.json: bpm: no tempo list, and the chart has none to stand in; no effects are shown"}},
        {"unknown shader",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "blur"}, )" + good),
         1,
         {"extra.json: effects[0].shader: \"blur\" is not a built-in shader (chromatic, circleBlur, fisheye, "
          "glitch, "
          "grayscale, noise, pixel, radialBlur, shockwave, vignette) nor a path from the level folder "
          "starting with "
          "/; the effect is left out"}},
        {"no start",
         effect(R"({"end": [1, 0, 1], "shader": "pixel"})"),
         0,
         {"extra.json: effects[0].start: missing; the effect is left out"}},
        {"zero denominator",
         effect(R"({"start": [1, 1, 0], "end": [2, 0, 1], "shader": "pixel"})"),
         0,
         {"extra.json: effects[0].start: the denominator of the beat is 0; the effect is left out"}},
        {"two-number beat",
         effect(R"({"start": [1, 1], "end": [2, 0, 1], "shader": "pixel"})"),
         0,
         {"extra.json: effects[0].start: expected a beat [whole, numerator, denominator]; the effect is left "
          "out"}},
        {"backwards",
         effect(R"({"start": [2, 0, 1], "end": [2, 0, 1], "shader": "pixel"})"),
         0,
         {"extra.json: effects[0].end: the effect does not end after it starts; the effect is left out"}},
        {"shader not a text",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": 3})"),
         0,
         {"extra.json: effects[0].shader: expected a text; the effect is left out"}},
        {"var of text",
         effect(good + R"(, {"start": [0, 0, 1], "end": [1, 0, 1], "shader": "chromatic",
            "vars": {"power": "strong"}})"),
         1,
         {"extra.json: effects[1].vars.power: expected a number, a list of numbers or a list of keyframes; "
          "the effect "
          "is left out"}},
        {"float given two",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "chromatic",
            "vars": {"power": [1, 2]}})"),
         0,
         {"extra.json: effects[0].vars.power: expected a number; the effect is left out"}},
        {"colour of three",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "vignette",
            "vars": {"color": [0, 0, 0]}})"),
         0,
         {"extra.json: effects[0].vars.color: expected a colour [red, green, blue, alpha] of 0 ... 255; the "
          "effect is "
          "left out"}},
        {"keyframe without end",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "pixel",
            "vars": {"size": [{"startTime": [0, 0, 1], "endTime": [1, 0, 1], "start": 1}]}})"),
         0,
         {"extra.json: effects[0].vars.size[0].end: missing; the effect is left out"}},
        {"keyframe beside a number",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "pixel",
            "vars": {"size": [{"startTime": [0, 0, 1], "endTime": [1, 0, 1], "start": 1, "end": 2}, 3]}})"),
         0,
         {"extra.json: effects[0].vars.size[1]: expected a keyframe {startTime, endTime, start, end, ...}; "
          "the effect "
          "is left out"}},
        {"slice outside",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "pixel",
            "vars": {"size": [{"startTime": [0, 0, 1], "endTime": [1, 0, 1], "start": 1, "end": 2,
                               "easingLeft": 0.5, "easingRight": 2}]}})"),
         0,
         {"extra.json: effects[0].vars.size[0]: easingLeft and easingRight must lie in 0 ... 1; the effect "
          "is left "
          "out"}},
        {"unknown parameter",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "pixel",
            "vars": {"sise": 3, "size": null}})"),
         1,
         {"extra.json: effects[0].vars.sise: the shader \"pixel\" has no parameter sise; the value is not "
          "used"}},
        {"broken custom shader twice",
         effect(R"({"start": [0, 0, 1], "end": [1, 0, 1], "shader": "/fx/broken.glsl"},
                   {"start": [1, 0, 1], "end": [2, 0, 1], "shader": "/fx/broken.glsl"})"),
         0,
         {"extra.json: effects[0].shader: fx/broken.glsl line 1: uniform x: the default \"one\" is not a "
          "number; the "
          "effect is left out",
          "extra.json: effects[1].shader: fx/broken.glsl line 1: uniform x: the default \"one\" is not a "
          "number; the "
          "effect is left out"}},
        {"video without path",
         "{" + tempo + R"(, "videos": [{"time": [0, 0, 1]}]})",
         0,
         {"extra.json: videos[0].path: missing; the video is left out"}},
        {"video scale",
         "{" + tempo + R"(, "videos": [{"path": "bga.mp4", "scale": "stretch", "dim": [0.5]}]})",
         0,
         {"extra.json: videos[0].scale: \"stretch\" is not cropCenter, inside or fit; cropCenter is used"}},
    };
    // Read is called without a chart tempo, which the case "no tempo, none in the chart" depends
    // on. In "not json" the text is nine characters long and ends too early, so the error is at
    // byte 9 counted from 0, which is column 10 counted from 1.
    for (const auto& c : cases) {
        const ChartEffects effects = Read("bad", c.text);
        EXPECT_EQ(effects.effects.size(), c.effects) << c.name;
        EXPECT_EQ(effects.warnings, c.warnings) << c.name;
    }
}

TEST_F(ExtraJsonFolder, WithoutATempoListTheChartsOwnTimesTheEffects) {
    // The chart's tempo of 240 makes a beat 0.25 s, so the effect from beat 4 starts at 1 s. Using
    // it is reported as a warning, but the effects are kept.
    const std::vector<BpmGroup> chartTempo = {{240, 0, 0}};
    const ChartEffects effects =
        Read("chart-tempo", R"({"effects": [{"start": [4, 0, 1], "end": [8, 0, 1], "shader": "pixel"}]})",
             chartTempo);
    ASSERT_EQ(effects.effects.size(), 1u);
    EXPECT_DOUBLE_EQ(effects.effects[0].start, 1);
    EXPECT_EQ(
        effects.warnings,
        std::vector<std::string>{"extra.json: bpm: no tempo list; the chart's own tempo times the effects"});
}

TEST_F(ExtraJsonFolder, PathsThatClimbOut) {
    // Files beside the level folder, which no effects file may reach.
    Level("", {{"secret.glsl", kWobble}, {"secret.mp4", "x"}});
    // The level is a subfolder of the temporary folder, so ../secret.glsl and ../secret.mp4 really
    // exist. A reader that followed these paths would find a usable shader and load it; the cases
    // cannot pass merely because the file is missing.
    const std::string folder = Level("climb", {{"fx/wobble.glsl", kWobble}});
    // The link named out leads back to the parent folder, so out/secret.glsl looks as if it stayed
    // inside the level. These calls throw where the system does not allow links to be made, and
    // the test then fails before any case is run.
    fs::create_directory_symlink(temp_.Path(), fs::path(folder) / "out");
    fs::create_symlink(temp_.Path() / "secret.glsl", fs::path(folder) / "fx/link.glsl");

    // Two wordings for two checks: "is outside" is for a path whose text alone already leaves the
    // folder, with .. or a second slash, and "leads outside" for one that looks harmless but
    // passes through a link. A backslash counts as a separator too, and a lone slash names no
    // file.
    const struct {
        const char* shader;
        const char* message;
    } shaders[] = {
        {"/../secret.glsl", "\"/../secret.glsl\" is outside the level folder"},
        {"/fx/../../secret.glsl", "\"/fx/../../secret.glsl\" is outside the level folder"},
        {"/..\\secret.glsl", "\"/..\\secret.glsl\" is outside the level folder"},
        {"//etc/passwd", "\"//etc/passwd\" is outside the level folder"},
        {"/", "\"/\" is outside the level folder"},
        {"/out/secret.glsl", "\"/out/secret.glsl\" leads outside the level folder"},
        {"/fx/link.glsl", "\"/fx/link.glsl\" leads outside the level folder"},
        {"/fx/gone.glsl", "the shader \"/fx/gone.glsl\" is not in the level folder"},
        {"/fx", "the shader \"/fx\" is not a file"},
    };
    for (const auto& c : shaders) {
        // The path is put into the JSON through Escaped, since one of the cases holds a backslash.
        const std::string text = R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}],
            "effects": [{"start": [0, 0, 1], "end": [1, 0, 1], "shader": ")" +
                                 Escaped(c.shader) + R"("}]})";
        const ChartEffects effects = ReadExtraJson(text, folder, {});
        EXPECT_TRUE(effects.effects.empty()) << c.shader;
        // The whole list is compared, so the refused effect must give this one warning and no
        // second one from an attempt to read the shader.
        EXPECT_EQ(effects.warnings,
                  std::vector<std::string>{"extra.json: effects[0].shader: " + std::string(c.message) +
                                           "; the effect is left out"})
            << c.shader;
    }

    // Video paths are written without the leading slash that marks a custom shader, yet the same
    // limits hold: climbing by text, climbing through a link, and a file that is not there each
    // get their own message.
    const struct {
        const char* path;
        const char* message;
    } videos[] = {
        {"../secret.mp4", "\"../secret.mp4\" is outside the level folder"},
        {"out/secret.mp4", "\"out/secret.mp4\" leads outside the level folder"},
        {"//secret.mp4", "\"//secret.mp4\" is outside the level folder"},
        {"none.mp4", "the video \"none.mp4\" is not in the level folder"},
    };
    for (const auto& c : videos) {
        const std::string text = R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}], "videos": [{"path": ")" +
                                 std::string(c.path) + R"("}]})";
        const ChartEffects effects = ReadExtraJson(text, folder, {});
        EXPECT_TRUE(effects.videos.empty()) << c.path;
        EXPECT_EQ(effects.warnings,
                  std::vector<std::string>{"extra.json: videos[0].path: " + std::string(c.message) +
                                           "; the video is left out"})
            << c.path;
    }

    // The effects file itself, as a link out of the folder.
    const std::string linked = Level("linked", {});
    // The link's target exists but holds a shader and no JSON. The expected message speaks of the
    // file's place and not of its syntax, so the refusal has to come before the text is parsed.
    fs::create_symlink(temp_.Path() / "secret.glsl", fs::path(linked) / "extra.json");
    const std::optional<ChartEffects> effects = ReadLevelEffects(linked, {});
    // A refused file still gives a result, empty but with its warning, so that the player can be
    // told; no result at all is kept for a folder without an extra.json, as the last check shows.
    ASSERT_TRUE(effects.has_value());
    EXPECT_EQ(effects->warnings,
              std::vector<std::string>{"extra.json cannot be read: it is not a file inside the "
                                       "level folder; no effects are shown"});
    EXPECT_EQ(ReadLevelEffects(Level("none", {}), {}), std::nullopt) << "a folder without one has no effects";
}

} // namespace
} // namespace tovi

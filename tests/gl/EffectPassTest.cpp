// Chart effects as passes of the OpenGL ES renderer: which part of the frame they cover, the
// order they chain in, what their shaders read (uv, parameters, time), shaders that do not build,
// and the built-in shaders on both kinds of context.
#include "GlFrames.hpp"
#include "chart/EffectShaders.hpp"
#include "engine/Log.hpp"
#include "engine/gl/EglContext.hpp"
#include "engine/gl/GlPrograms.hpp"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using testing::At;
using testing::Box;
using testing::ChartShader;
using testing::GlFrames;

// The program is compiled only when a frame draws it, so a test can subscribe to the log after
// this call and still catch what the compiler says. The order of the parameters matters: the
// values handed to Pass are matched to them by position, not by name.
EffectProgram Custom(const std::string& name, const std::string& source,
                     std::vector<EffectParameter> parameters = {}) {
    EffectProgram program;
    program.name = name;
    program.source = source;
    program.parameters = std::move(parameters);
    return program;
}

// The result points at the program and views the values without owning either. Both have to be
// named variables that outlive the Draw call; a program made inside the call's argument would be
// gone by then.
ScreenEffect Pass(const EffectProgram& program, bool global = false,
                  std::span<const std::array<float, 4>> values = {}) {
    return {&program, global, values};
}

// Alpha is left out of the comparison. The invert shader in the broken-shader test relies on that:
// it turns alpha 1 into 0 along with the colours and still has to match.
bool Near(Rgba8 a, Rgba8 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Everything the log warns while it lives.
class Warnings {
public:
    // The callback holds this object's address, so the object must stay where it was made until it
    // is destroyed. The text arrives as a view and is stored as a string of its own, so it can be
    // read after the log call has returned.
    Warnings() {
        id_ = Log::Subscribe([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) {
                seen.emplace_back(text);
            }
        });
    }
    // Without this the log would keep calling into a destroyed object. Tests that make one in each
    // round of a loop also depend on it to count that round's warnings alone.
    ~Warnings() { Log::Unsubscribe(id_); }
    std::vector<std::string> seen;

private:
    int id_{0};
};

// On the default 64 x 36 frame the red chart box spans x 4 to 24 and the green display box x 40 to
// 60, both y 4 to 32. So (10, 10) probes the chart, (50, 10) the display and (2, 2) the black
// clear colour.
const std::vector<Box> kChartAndDisplay = {
    {4, 4, 20, 28, {255, 0, 0, 255}, false},
    {40, 4, 20, 28, {0, 255, 0, 255}, true},
};

TEST(EffectPass, ChartOnlyEffectsLeaveTheDisplayAndGlobalOnesCoverIt) {
    GlFrames frames(EglContext::Shared());
    const EffectProgram invert = Custom(
        "/fx/invert.glsl",
        ChartShader("", "vec4 c = texture2D(screenTexture, uv); gl_FragColor = vec4(1.0 - c.rgb, c.a);"));
    // Drawn without effects first, so that a wrong box or colour fails here and is not mistaken
    // for a wrong effect.
    const Image plain = frames.Draw(kChartAndDisplay);
    EXPECT_TRUE(Near(At(plain, 10, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(plain, 50, 10), {0, 255, 0, 255}));

    const ScreenEffect chartOnly[] = {Pass(invert)};
    const Image chart = frames.Draw(kChartAndDisplay, chartOnly);
    EXPECT_TRUE(Near(At(chart, 10, 10), {0, 255, 255, 255})) << "the chart inverted";
    EXPECT_TRUE(Near(At(chart, 2, 2), {255, 255, 255, 255})) << "its background too";
    EXPECT_TRUE(Near(At(chart, 50, 10), {0, 255, 0, 255})) << "the display as it was";

    const ScreenEffect global[] = {Pass(invert, true)};
    const Image all = frames.Draw(kChartAndDisplay, global);
    EXPECT_TRUE(Near(At(all, 10, 10), {0, 255, 255, 255}));
    EXPECT_TRUE(Near(At(all, 50, 10), {255, 0, 255, 255})) << "the display inverted as well";
}

TEST(EffectPass, EffectsChainInOrderChartOnlyOnesBeforeTheDisplay) {
    GlFrames frames(EglContext::Shared());
    // Adding and doubling do not commute, so the red channel tells the order. From 64, about 0.25,
    // add then twice gives (0.25 + 0.25) * 2 = 1.0, read as 255; twice then add gives 0.25 * 2 +
    // 0.25 = 0.75, about 191.
    const EffectProgram add = Custom(
        "/fx/add.glsl",
        ChartShader("", "vec4 c = texture2D(screenTexture, uv); gl_FragColor = vec4(c.r + 0.25, c.gba);"));
    const EffectProgram twice = Custom(
        "/fx/twice.glsl",
        ChartShader("", "vec4 c = texture2D(screenTexture, uv); gl_FragColor = vec4(c.r * 2.0, c.gba);"));
    const std::vector<Box> grey = {{0, 0, 64, 36, {64, 64, 64, 255}, false}};
    const ScreenEffect addThenTwice[] = {Pass(add), Pass(twice)};
    const ScreenEffect twiceThenAdd[] = {Pass(twice), Pass(add)};
    EXPECT_NEAR(At(frames.Draw(grey, addThenTwice), 30, 18).r, 255 * (0.25 + 0.25) * 2, 3);
    EXPECT_NEAR(At(frames.Draw(grey, twiceThenAdd), 30, 18).r, 255 * (0.25 * 2 + 0.25), 3);

    // A global effect listed first still runs after the chart-only ones, over the display too.
    const std::vector<Box> both = {{0, 0, 32, 36, {64, 64, 64, 255}, false},
                                   {32, 0, 32, 36, {64, 64, 64, 255}, true}};
    // If the list order were kept, the chart half would be doubled first and end near 191. Running
    // the chart-only add first gives 255 there, while the display half, which never sees the add,
    // ends near 128.
    const ScreenEffect globalFirst[] = {Pass(twice, true), Pass(add)};
    const Image chained = frames.Draw(both, globalFirst);
    EXPECT_NEAR(At(chained, 10, 18).r, 255 * (0.25 + 0.25) * 2, 3) << "the chart: add, then twice";
    EXPECT_NEAR(At(chained, 50, 18).r, 255 * 0.25 * 2, 3) << "the display: twice only";
}

TEST(EffectPass, UvCountsFromTheBottomLeftAndParametersAndTimeReachTheShader) {
    GlFrames frames(EglContext::Shared());
    const EffectProgram coordinates =
        Custom("/fx/uv.glsl", ChartShader("", "gl_FragColor = vec4(uv, 0.0, 1.0);"));
    const ScreenEffect uvPass[] = {Pass(coordinates)};
    // No boxes are needed, as the pass also runs over a cleared frame. Pixels sample uv at their
    // centres, so the corners miss 0 and 1 slightly: the top left has u = 0.5 / 64, about 2 of
    // 255, and v = 35.5 / 36, about 251. Hence the bounds 8 and 245.
    const Image uv = frames.Draw({}, uvPass);
    EXPECT_LT(At(uv, 0, 0).r, 8);
    EXPECT_GT(At(uv, 0, 0).g, 245) << "the top left is uv (0, 1)";
    EXPECT_GT(At(uv, 63, 35).r, 245);
    EXPECT_LT(At(uv, 63, 35).g, 8) << "the bottom right is uv (1, 0)";

    const EffectProgram reads = Custom(
        "/fx/reads.glsl",
        ChartShader("uniform float amount; // %0.5%\nuniform vec2 centre; // %0.5, 0.5%\nuniform vec4 tint; "
                    "// %1 1 1 1%",
                    "gl_FragColor = vec4(amount, centre.y, tint.b, time / 10.0 + screenSize.x / 6400.0);"),
        {{"amount", EffectUniformType::Float},
         {"centre", EffectUniformType::Vec2},
         {"tint", EffectUniformType::Vec4}});
    // One entry for each parameter, in the same order, always four floats wide; a float uses the
    // first and a vec2 the first two. The components checked differ from the defaults in the
    // shader's comments, so a default used by mistake would show.
    const std::array<float, 4> values[] = {{0.25f, 0, 0, 0}, {0.1f, 0.75f, 0, 0}, {0, 0, 0.5f, 1}};
    const ScreenEffect readPass[] = {Pass(reads, false, values)};
    const Rgba8 seen = At(frames.Draw({}, readPass, 3.0), 5, 5);
    EXPECT_NEAR(seen.r, 64, 2);
    EXPECT_NEAR(seen.g, 191, 2);
    EXPECT_NEAR(seen.b, 128, 2);
    // Alpha carries two inputs at once: time 3.0 / 10 = 0.3, and the frame width 64 / 6400 = 0.01.
    // Together 0.31 of 255 is about 79.
    EXPECT_NEAR(seen.a, 255 * (0.3 + 0.01), 2);
}

// The compiler's words as the warning gives them: on a desktop context too, the line is the
// file's own.
TEST(EffectPass, NamesThatDesktopGlKeepsForItselfStillWorkThere) {
    // Declared before the frames so that it is destroyed after them: GlFrames still deletes its
    // texture through the context in its destructor.
    EglContext desktop(GlApi::DesktopCore, false);
    GlFrames frames(desktop);
    // These are ordinary identifiers in GLSL ES 1.00, but desktop GLSL has a built-in function
    // called texture and reserves active and sample in later versions. The function halves 1.0, so
    // red reads about 128 when the shader has really run.
    const EffectProgram words =
        Custom("/fx/words.glsl",
               ChartShader("float sample(float texture) { return texture * 0.5; }",
                           "float active = sample(1.0);\ngl_FragColor = vec4(active, 0.0, 0.0, 1.0);"));
    Warnings warnings;
    const ScreenEffect pass[] = {Pass(words)};
    EXPECT_NEAR(At(frames.Draw({}, pass), 5, 5).r, 128, 2);
    EXPECT_TRUE(warnings.seen.empty()) << (warnings.seen.empty() ? "" : warnings.seen[0]);
}

TEST(EffectPass, AShaderThatDoesNotBuildIsLeftOutWithItsFileAndTheCompilersLineOnce) {
    EglContext desktop(GlApi::DesktopCore, false);
    for (GlContext* context : std::initializer_list<GlContext*>{&EglContext::Shared(), &desktop}) {
        GlFrames frames(*context);
        const EffectProgram broken =
            Custom("/fx/broken.glsl",
                   ChartShader("", "vec4 c = texture2D(screenTexture, uv);\ngl_FragColor = c * missing;"));
        const EffectProgram invert =
            Custom("/fx/invert.glsl", ChartShader("", "gl_FragColor = 1.0 - texture2D(screenTexture, uv);"));
        const std::vector<Box> red = {{0, 0, 64, 36, {255, 0, 0, 255}, false}};
        const Image plain = frames.Draw(red);
        Warnings warnings;
        // The broken effect comes first, so a failure that ended the whole chain would leave the
        // box red instead of cyan.
        const ScreenEffect passes[] = {Pass(broken), Pass(invert)};
        const Image drawn = frames.Draw(red, passes);
        // An assertion that stops the test, because the next line reads the first warning.
        ASSERT_EQ(warnings.seen.size(), 1u) << context->description();
        const std::string& warning = warnings.seen[0];
        EXPECT_NE(warning.find("/fx/broken.glsl"), std::string::npos) << warning;
        // `missing` is on line 10 of the file, after the declarations and main's first line.
        EXPECT_NE(warning.find("0:10("), std::string::npos) << warning;
        EXPECT_NE(warning.find("missing"), std::string::npos) << warning;
        EXPECT_TRUE(Near(At(drawn, 30, 18), {0, 255, 255, 255})) << "the next effect still runs";
        frames.Draw(red, passes);
        EXPECT_EQ(warnings.seen.size(), 1u) << "said once";
        const ScreenEffect onlyBroken[] = {Pass(broken)};
        // Compared byte for byte, alpha included, with the frame drawn before any effect.
        EXPECT_EQ(frames.Draw(red, onlyBroken).pixels, plain.pixels) << "the picture as without it";
    }
}

// A picture with edges, colours and a gradient for the built-ins to work on.
std::vector<Box> Scenery() {
    // The boxes are laid out for a 160 x 90 frame. The last bar, i = 7, spans x 136 to 148 and y
    // 48 to 88, with red 210 and blue 30. A tenth bar would take both colours out of the range of
    // a byte.
    std::vector<Box> boxes = {{0, 0, 160, 90, {30, 40, 90, 255}, false}};
    for (int i = 0; i < 8; ++i) {
        const auto f = static_cast<float>(i);
        boxes.push_back({10 + 18 * f,
                         20 + 4 * f,
                         12,
                         40,
                         {static_cast<uint8_t>(30 * i), 200, static_cast<uint8_t>(240 - 30 * i), 255},
                         false});
    }
    boxes.push_back({60, 60, 40, 8, {255, 255, 255, 255}, true});
    return boxes;
}

TEST(EffectPass, EveryBuiltInReadsItsTableParametersAndDrawsAlikeOnBothKindsOfContext) {
    EglContext desktop(GlApi::DesktopCore, false);
    GlFrames es(EglContext::Shared(), 160, 90);
    GlFrames core(desktop, 160, 90);
    const Image plain = es.Draw(Scenery());
    for (const BuiltinShader builtin : BuiltinShaders()) {
        EffectProgram program;
        program.name = std::string(BuiltinShaderName(builtin));
        program.builtin = true;
        std::vector<std::array<float, 4>> values;
        for (const ShaderParameter& parameter : BuiltinShaderParameters(builtin)) {
            // Any table type other than Int, Vec2 and Vec4 is passed as a Float.
            const EffectUniformType type = parameter.type == ParameterType::Int    ? EffectUniformType::Int
                                           : parameter.type == ParameterType::Vec2 ? EffectUniformType::Vec2
                                           : parameter.type == ParameterType::Vec4 ? EffectUniformType::Vec4
                                                                                   : EffectUniformType::Float;
            // Names and values are pushed in the same round, which keeps their positions matched.
            program.parameters.push_back({parameter.name, type});
            values.push_back(parameter.defaultValue.v);
            // The glitch on every tick, so this one shows.
            if (builtin == BuiltinShader::Glitch && parameter.name == "rate") {
                values.back()[0] = 1;
            }
        }
        const ScreenEffect pass[] = {Pass(program, true, values)};
        Warnings warnings;
        const Image onEs = es.Draw(Scenery(), pass, 1.25);
        const Image onCore = core.Draw(Scenery(), pass, 1.25);
        EXPECT_TRUE(warnings.seen.empty())
            << program.name << ": " << (warnings.seen.empty() ? "" : warnings.seen[0]);
        // Looked up after drawing, with the same program, to inspect the pass as built on the
        // shared context.
        const EffectPass* built = EglContext::Shared().programs().Effect(program);
        ASSERT_NE(built, nullptr) << program.name;
        for (size_t i = 0; i < program.parameters.size(); ++i) {
            // OpenGL gives location -1 for a uniform the shader does not use, so a table entry
            // with a misspelt or unused name fails here.
            EXPECT_GE(built->parameters[i], 0) << program.name << " reads no " << program.parameters[i].name;
        }
        EXPECT_NE(onEs.pixels, plain.pixels) << program.name << " changes the picture at its defaults";
        int worst = 0;
        // One index serves both pictures because both frames are 160 x 90. The bytes are widened
        // to int so that a difference can be negative before abs.
        for (size_t i = 0; i < onEs.pixels.size(); ++i) {
            worst = std::max(worst, std::abs(int{onEs.pixels[i]} - int{onCore.pixels[i]}));
        }
        // The two compilers round a little differently where the picture bends or blurs.
        EXPECT_LE(worst, 16) << program.name << " differs between OpenGL ES and desktop GL";
    }
}

} // namespace
} // namespace tovi

// A level's effects file drawn in play, through the play scene and the OpenGL ES renderer: each
// built-in effect at two values of a variable, a chart's own shader, one that does not build
// (a warning, the plain picture), a global effect against a chart-only one (the score inverted
// or not), and a background video at two times (fading out before the effects begin).
#include "../engine/NumberedVideo.hpp"
#include "../sdl/GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "engine/Log.hpp"
#include "engine/PngWriter.hpp"
#include "engine/SceneObject.hpp"
#include "engine/draw/ScreenEffects.hpp"
#include "engine/draw/StreamedPicture.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "engine/ui/Graphic.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

constexpr int kWidth = 480;
constexpr int kHeight = 270;

// Bands of colour, a bright disc and a grid: something every effect visibly changes.
Image Illustration() {
    Image image;
    image.width = 640;
    image.height = 360;
    image.pixels.resize(640u * 360u * 4u);
    for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4;
            const float dx = static_cast<float>(x - 420);
            const float dy = static_cast<float>(y - 150);
            const bool disc = dx * dx + dy * dy < 90.0f * 90.0f;
            const bool grid = x % 64 < 4 || y % 64 < 4;
            p[0] = disc || grid ? 255 : static_cast<uint8_t>(x * 255 / 640);
            p[1] = disc || grid ? 240 : static_cast<uint8_t>(60 + (y * 150) / 360);
            p[2] = disc ? 120 : static_cast<uint8_t>(255 - x * 200 / 640);
            p[3] = 255;
        }
    }
    return image;
}

Chart NotesChart() {
    Chart chart;
    JudgeLineSet low = StillLine(-3);
    JudgeLineSet high = StillLine(1);
    for (int i = 0; i < 40; ++i) {
        const double time = 1.5 + 0.4 * i;
        const float x = static_cast<float>((i * 37) % 13) - 6;
        (i % 2 == 0 ? low : high)
            .notesAbove.push_back(MakeNote(i % 3 == 0 ? NoteType::Drag : NoteType::Click, time, x));
    }
    chart.judgeLineList = {low, high};
    chart.numOfNotes = 40;
    return chart;
}

// One effect over half a second of the play, and the picture taken in its middle.
struct Window {
    const char* golden;
    const char* shader;
    const char* vars;
    bool global{false};
};

// Each built-in at two values, the level's own shaders, and the two kinds of cover.
const std::vector<Window>& Windows() {
    static const std::vector<Window> windows = {
        {"effect-chromatic-0.01", "chromatic", R"({"power": 0.01})"},
        {"effect-chromatic-0.05", "chromatic", R"({"power": 0.05, "sampleCount": 8})"},
        {"effect-circleBlur-4", "circleBlur", R"({"size": 4})"},
        {"effect-circleBlur-12", "circleBlur", R"({"size": 12})"},
        {"effect-fisheye--0.3", "fisheye", R"({"power": -0.3})"},
        {"effect-fisheye-0.3", "fisheye", R"({"power": 0.3})"},
        {"effect-glitch-0.3", "glitch", R"({"rate": 1, "power": 0.3})"},
        {"effect-glitch-1.0", "glitch", R"({"rate": 1, "power": 1.0, "colorRate": 0.03})"},
        {"effect-grayscale-0.5", "grayscale", R"({"factor": 0.5})"},
        {"effect-grayscale-1", "grayscale", R"({"factor": 1})"},
        {"effect-noise-0.01", "noise", R"({"power": 0.01})"},
        {"effect-noise-0.05", "noise", R"({"power": 0.05})"},
        {"effect-pixel-6", "pixel", R"({"size": 6})"},
        {"effect-pixel-16", "pixel", R"({"size": 16})"},
        {"effect-radialBlur-0.02", "radialBlur", R"({"power": 0.02, "sampleCount": 8})"},
        {"effect-radialBlur-0.06", "radialBlur", R"({"power": 0.06, "sampleCount": 8, "centerX": 0.3})"},
        {"effect-shockwave-0.3", "shockwave", R"({"progress": 0.3})"},
        {"effect-shockwave-0.6", "shockwave", R"({"progress": 0.6, "centerY": 0.3})"},
        {"effect-vignette-0.25", "vignette", R"({"extend": 0.25})"},
        {"effect-vignette-red-0.6", "vignette",
         R"({"color": [255, 40, 40, 255], "extend": 0.6, "radius": 8})"},
        {"effect-custom-wobble", "/fx/wobble.glsl", R"({"amount": 12, "desat": 0.5})"},
        {nullptr, "/fx/broken.glsl", "{}"},
        {nullptr, "/fx/invert.glsl", "{}", true},
        {nullptr, "/fx/invert.glsl", "{}", false},
    };
    return windows;
}

constexpr double kFirstWindow = 3.0;
constexpr double kWindowLength = 0.5;

double WindowMiddle(size_t i) {
    return kFirstWindow + kWindowLength * static_cast<double>(i) + kWindowLength / 2;
}

// The beat triple of t seconds at 60 beats a minute (one beat a second), in halves.
std::string Beats(double seconds) {
    const long halves = std::lround(seconds * 2);
    return "[" + std::to_string(halves / 2) + ", " + std::to_string(halves % 2) + ", 2]";
}

std::string ExtraJson() {
    std::string effects;
    for (size_t i = 0; i < Windows().size(); ++i) {
        const Window& w = Windows()[i];
        const double start = kFirstWindow + kWindowLength * static_cast<double>(i);
        effects += std::string(i == 0 ? "" : ",\n") + R"({"start": )" + Beats(start) + R"(, "end": )" +
                   Beats(start + kWindowLength) + R"(, "shader": ")" + w.shader + R"(", "global": )" +
                   (w.global ? "true" : "false") + R"(, "vars": )" + w.vars + "}";
    }
    return R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}],
"effects": [)" +
           effects + R"(],
"videos": [{"path": "bga.mp4", "time": [1, 0, 1], "scale": "inside", "dim": 0.3,
            "alpha": [{"startTime": [2, 1, 2], "endTime": [2, 9, 10], "easingType": 1, "start": 0.9, "end": 0}]}]})";
}

// The example shader of the effects notes: a sideways wobble and a desaturation.
constexpr const char* kWobble = R"(#version 100
precision mediump float;
varying vec2 uv;
uniform sampler2D screenTexture;
uniform vec2 screenSize;
uniform float time;
uniform float amount; // %0.0% pixels of wobble
uniform float desat;  // %0.5% 0..1
void main() {
    vec2 at = uv + vec2(sin(uv.y * 40.0 + time * 6.0) * amount / screenSize.x, 0.0);
    vec4 c = texture2D(screenTexture, at);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(grey), desat), c.a);
}
)";

constexpr const char* kBroken = R"(#version 100
precision mediump float;
varying vec2 uv;
uniform sampler2D screenTexture;
void main() {
    gl_FragColor = texture2D(screenTexture, uv) * undeclared;
}
)";

constexpr const char* kInvert = R"(#version 100
precision mediump float;
varying vec2 uv;
uniform sampler2D screenTexture;
void main() {
    vec4 c = texture2D(screenTexture, uv);
    gl_FragColor = vec4(1.0 - c.rgb, c.a);
}
)";

class ChartEffectsPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of a fixed name, as its name is the title on the pictures.
        root_ = TempFolder("effects");
        level_ = root_ / "Effects";
        fs::create_directories(level_);
        std::ofstream(level_ / "chart.json") << ChartWriter::WriteChart(NotesChart());
        WriteMarkerMusic(level_ / "music.wav", 20);
        SavePng(Illustration(), level_ / "Illustration.png");
        fs::create_directories(level_ / "fx");
        std::ofstream(level_ / "fx" / "wobble.glsl") << kWobble;
        std::ofstream(level_ / "fx" / "broken.glsl") << kBroken;
        std::ofstream(level_ / "fx" / "invert.glsl") << kInvert;
        std::ofstream(level_ / "extra.json") << ExtraJson();
        testing_video::WriteNumberedVideo(level_ / "bga.mp4", 200, 10);
        data_ = TempFolder("effects-data");
        options_ = Options(data_);
        options_.levelFolder = level_.string();
        options_.autoplay = true;
        options_.fps = 40;
        logged_ = Log::Subscribe([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) {
                warnings_.emplace_back(text);
            }
        });
    }
    void TearDown() override {
        Log::Unsubscribe(logged_);
        fs::remove_all(root_);
        fs::remove_all(data_);
    }

    static void PlayUntil(PlaySession& session, double gameTime) {
        for (int i = 0; i < 40000 && !(PauseGame::IsStart && LevelController::nowTime >= gameTime); ++i) {
            session.RunFrame();
        }
        ASSERT_GE(LevelController::nowTime, gameTime);
    }

    static ScreenEffects& Effects() {
        return *SceneObject::Find("ChartEffects")->GetComponent<ScreenEffects>();
    }

    // The frame as it is, and as it is without its effects.
    std::pair<Image, Image> Shoot(PlaySession& session) {
        shots_.Render(session.app().engine());
        Image with = shots_.Capture();
        const std::vector<ScreenEffect> kept = Effects().effects;
        Effects().effects.clear();
        shots_.Render(session.app().engine());
        Image without = shots_.Capture();
        Effects().effects = kept;
        return {std::move(with), std::move(without)};
    }

    fs::path root_;
    fs::path level_;
    fs::path data_;
    PlayOptions options_;
    ScreenshotRenderer shots_{kWidth, kHeight};
    std::vector<std::string> warnings_;
    int logged_{0};
};

// Pixels of the region (from the top left) that differ between two pictures by more than 24.
int Differing(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 4;
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}) > 24) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// The score's white pixels in the plain picture, and how many of them are dark with the effect.
std::pair<int, int> ScoreDigits(const Image& with, const Image& without) {
    int white = 0;
    int darkened = 0;
    for (int y = 4; y < 24; ++y) {
        for (int x = kWidth * 4 / 5; x < kWidth - 6; ++x) {
            const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
            if (without.pixels[i] > 230 && without.pixels[i + 1] > 230 && without.pixels[i + 2] > 230) {
                ++white;
                darkened += with.pixels[i] < 60 && with.pixels[i + 1] < 60 && with.pixels[i + 2] < 60 ? 1 : 0;
            }
        }
    }
    return {white, darkened};
}

TEST_F(ChartEffectsPlay, EffectsAndTheVideoAreDrawnAsTheFileSays) {
    PlaySession session(options_);
    ASSERT_TRUE(shots_.gl());

    // The video above the illustration, its frame number the video time in tenths.
    for (const auto& [at, name] : {std::pair{1.4, "video-1.4s"}, std::pair{2.3, "video-2.3s"}}) {
        PlayUntil(session, at);
        const auto* video = SceneObject::Find("BackgroundVideo")->GetComponent<ui::RawImage>();
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(video->stream);
        EXPECT_NEAR(static_cast<double>(video->stream->frame),
                    std::floor((LevelController::nowTime - 1) * 10), 1.0)
            << name;
        EXPECT_TRUE(video->enabled());
        EXPECT_TRUE(testing::MatchesGolden(Shoot(session).first, name)) << name;
    }

    for (size_t i = 0; i < Windows().size(); ++i) {
        const Window& w = Windows()[i];
        PlayUntil(session, WindowMiddle(i));
        ASSERT_EQ(Effects().effects.size(), 1u) << w.shader;
        EXPECT_EQ(Effects().effects[0].program->name, w.shader);
        const auto [with, without] = Shoot(session);
        if (w.golden != nullptr) {
            EXPECT_TRUE(testing::MatchesGolden(with, w.golden)) << w.golden;
            EXPECT_GT(Differing(with, without, 0, 0, kWidth, kHeight), kWidth * kHeight / 200)
                << w.golden << " changes the picture";
        } else if (std::string(w.shader) == "/fx/broken.glsl") {
            EXPECT_EQ(with.pixels, without.pixels) << "the effect is left out";
            ASSERT_FALSE(warnings_.empty());
            const std::string& warning = warnings_.back();
            EXPECT_NE(warning.find("/fx/broken.glsl"), std::string::npos) << warning;
            EXPECT_NE(warning.find("0:6("), std::string::npos) << warning;
        } else {
            // The score's white digits, at the top right, turn dark only when the effect covers
            // the display; the chart under them is inverted either way.
            const auto [white, darkened] = ScoreDigits(with, without);
            ASSERT_GT(white, 20);
            if (w.global) {
                EXPECT_EQ(darkened, white) << "a global effect covers the score";
            } else {
                EXPECT_EQ(darkened, 0) << "a chart-only effect leaves the score alone";
            }
            EXPECT_GT(Differing(with, without, 0, kHeight / 3, kWidth, kHeight * 2 / 3),
                      kWidth * kHeight / 4);
        }
    }
    PlayUntil(session, WindowMiddle(Windows().size()));
    EXPECT_TRUE(Effects().effects.empty()) << "the last effect has ended";
}

} // namespace
} // namespace tovi

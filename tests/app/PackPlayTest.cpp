// What a pack's files change in play: the background dim, the judgement lines' length and the
// chart's kept aspect its info file gives, and the effects of its extra.json, which come with the
// level record.
#include "FixedFolderLock.hpp"
#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "chart/ChartWriter.hpp"
#include "engine/PngWriter.hpp"
#include "engine/Sprite.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Graphic.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/PauseGame.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace fixtures;

struct Seen {
    float dim{0};
    float lineScale{0};
    std::shared_ptr<const ChartEffects> effects;
};

// Plays the level until 2 s of game time, past the dim's fade, and looks at the scene.
Seen PlayAndLook(const std::string& name, const std::string& infoYml, const std::string& extraJson) {
    const fs::path level = MakeLevel(name, OneNoteChart(3.0), 4);
    if (!infoYml.empty()) {
        std::ofstream(level / "info.yml") << infoYml;
    }
    if (!extraJson.empty()) {
        std::ofstream(level / "extra.json") << extraJson;
    }
    const fs::path data = TempFolder(name + "-data");
    Prefs::UseFile(data / "settings.sqlite");
    Prefs::SetFloat("BackgroundBrightness", 0.3f);
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.autoplay = true;
    Seen seen;
    {
        PlaySession session(options);
        for (int i = 0; i < 100000 && !(PauseGame::IsStart && LevelController::nowTime >= 2); ++i) {
            session.RunFrame();
        }
        const LevelController* controller = LevelController::instance();
        EXPECT_NE(controller, nullptr);
        if (controller != nullptr) {
            if (const ui::Image* dim = controller->backgroundDim.get()) {
                seen.dim = dim->color.a;
            }
            if (!controller->judgelines.empty() && controller->judgelines[0]) {
                seen.lineScale = controller->judgelines[0]->lineShow->object().localScale().x;
            }
        }
        seen.effects = controller != nullptr && controller->play().request().level
                           ? controller->play().request().level->effects
                           : nullptr;
    }
    fs::remove_all(level);
    fs::remove_all(data);
    return seen;
}

TEST(PackPlay, InfoKeysChangeTheDimAndTheLineLength) {
    const Seen plain = PlayAndLook("pack-plain", "", "");
    EXPECT_FLOAT_EQ(plain.dim, 0.3f) << "the player's own setting";
    ASSERT_GT(plain.lineScale, 0);
    EXPECT_EQ(plain.effects, nullptr);

    const Seen pack =
        PlayAndLook("pack-keys", "name: Keys\nbackgroundDim: 0.85\nlineLength: 3\ntip: hello\n", "");
    EXPECT_FLOAT_EQ(pack.dim, 0.85f);
    EXPECT_FLOAT_EQ(pack.lineScale, plain.lineScale / 2) << "half the usual 6";

    const Seen outOfRange = PlayAndLook("pack-range", "backgroundDim: 3\nlineLength: -1\n", "");
    EXPECT_FLOAT_EQ(outOfRange.dim, 0.3f) << "a dim outside 0 ... 1 is not used";
    EXPECT_FLOAT_EQ(outOfRange.lineScale, plain.lineScale);
}

TEST(PackPlay, EffectsComeWithTheLevelAndABadFilePlaysPlain) {
    const Seen withEffects = PlayAndLook("pack-effects", "",
                                         R"({"bpm": [{"time": [0, 0, 1], "bpm": 120}],
            "effects": [{"start": [2, 0, 1], "end": [4, 0, 1], "shader": "grayscale", "vars": {"factor": 0.5}}]})");
    ASSERT_NE(withEffects.effects, nullptr);
    ASSERT_EQ(withEffects.effects->effects.size(), 1u);
    EXPECT_DOUBLE_EQ(withEffects.effects->effects[0].start, 1.0);

    const Seen broken = PlayAndLook("pack-broken-effects", "", "{ not json");
    ASSERT_NE(broken.effects, nullptr) << "the level plays";
    EXPECT_TRUE(broken.effects->effects.empty());
    ASSERT_EQ(broken.effects->warnings.size(), 1u);
    EXPECT_TRUE(broken.effects->warnings[0].starts_with("extra.json: not valid JSON: "))
        << broken.effects->warnings[0];
}

TEST(PackPlay, AChartKeepsItsAspectInTheMiddleOfAWiderWindow) {
    // A 4:3 chart in a 21:9 window, 1260 x 540: it plays in the middle 720 pixels, 54 to a unit,
    // its x squeezed to 0.75 as on a 4:3 screen. Two clicks on the line at y -3: the one at x 4
    // tapped where the kept chart has it (world x 3, pixel 270 + 360 + 3 x 54 = 792), the one at
    // x -8 (world -6, cut by the view's edge) where a full-width chart would have it (pixel
    // 630 - 8 x 54 = 198, beside the chart, 2 units off). Its 16:9 illustration of four bands
    // covers the middle, cut at its sides. The folder's name is on screen: it is a fixed one.
    const fs::path level = fs::temp_directory_path() / "tovi-pack-aspect";
    const FixedFolderLock lock(level);
    fs::remove_all(level);
    fs::create_directories(level);
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    line.notesAbove = {MakeNote(NoteType::Click, 2, 4), MakeNote(NoteType::Click, 3, -8)};
    chart.numOfNotes = 2;
    chart.judgeLineList = {line};
    std::ofstream(level / "chart.json") << ChartWriter::WriteChart(chart);
    WriteMarkerMusic(level / "music.wav", 5);
    Image bands{160, 90, std::vector<uint8_t>(160 * 90 * 4, 255)};
    for (size_t p = 0; p < bands.pixels.size(); p += 4) {
        const size_t band = (p / 4) % 160 / 40;
        bands.pixels[p] = band == 0 || band == 3 ? 255 : 40;
        bands.pixels[p + 1] = band == 1 || band == 3 ? 255 : 40;
        bands.pixels[p + 2] = band >= 2 ? 255 : 40;
    }
    SavePng(bands, level / "bands.png");
    std::ofstream(level / "info.yml")
        << "chart: chart.json\nmusic: music.wav\nillustration: bands.png\naspectRatio: 1.3333333\n";
    const fs::path data = TempFolder("pack-aspect-data");
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.screenshotWidth = 1260;
    options.screenshotHeight = 540;
    const fs::path picture = data / "kept.png";
    options.screenshots.emplace_back(2.6, picture.string());
    PlayResult result;
    {
        PlaySession session(options);
        const std::pair<double, float> taps[] = {{2, 792}, {3, 198}};
        size_t next = 0;
        for (int i = 0; i < 100000 && !session.finished(); ++i) {
            // The tap begins on the next frame, at most a frame before the note.
            if (next < std::size(taps) && PauseGame::IsStart &&
                LevelController::nowTime >= taps[next].first - 1.5 / 120) {
                session.app().backend().Tap({taps[next].second, 540 / 2 - 3 * 54});
                ++next;
            }
            session.RunFrame();
        }
        ASSERT_TRUE(session.finished());
        result = session.Result();
    }
    EXPECT_EQ(result.perfect, 1);
    EXPECT_EQ(result.miss, 1);
    // The line, its notes and the background inside the middle; black beside it, under the
    // heads-up display, which keeps the whole window.
    EXPECT_TRUE(testing::MatchesGolden(LoadPicture(picture), "pack-aspect-4x3-in-21x9"));
    fs::remove_all(level);
    fs::remove_all(data);
}

} // namespace
} // namespace tovi

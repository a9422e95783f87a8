// What a pack's files change in play: the background dim and the judgement lines' length its
// info file gives, and the effects of its extra.json, which come with the level record.
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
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

} // namespace
} // namespace tovi

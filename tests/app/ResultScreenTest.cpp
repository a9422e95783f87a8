// The result scene on its own: what it shows and stores for a handed-over play, its badges and
// sounds by difficulty, the illustration button, and the ways out.
#include "../prefs/TempFolder.hpp"
#include "app/AppAssets.hpp"
#include "app/ResultSequence.hpp"
#include "app/Scenes.hpp"
#include "app/procedural/Pictures.hpp"
#include "app/procedural/ResultPictures.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "framework/Singleton.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/OverUI.hpp"
#include "play/PlayOutcome.hpp"
#include "play/ScoreManager.hpp"
#include "util/SecurityUtils.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi {
namespace {

// All scores in these tests are stored under this digest, so a test that reads ScoreManager with
// it finds what the screen wrote for the fixture's level.
constexpr const char* kDigest = "9e107d9d372bb6826bd81d3542a419d6";

// A play described by its numbers alone. The defaults stand for a play with nothing judged and
// full health, so a test names only the fields it cares about. Those names must follow the order
// of declaration here, so moving a field breaks the initializers in the tests.
struct Record {
    int32_t perfect{0};
    int32_t good{0};
    int32_t bad{0};
    int32_t miss{0};
    int32_t early{0};
    int32_t late{0};
    int32_t score{0};
    int32_t maxCombo{0};
    bool isAuto{false};
    LevelInfo::HarderLV harder{LevelInfo::HarderLV::IN};
    bool keyboard{false};
    bool hyper{false};
    float health{1};

    // The note count that forms part of a stored score's key. Early and late are left out because
    // they split up the good ones: 3 perfect, 2 good (1 early, 1 late), 1 bad and 1 miss make 7,
    // not 9.
    int32_t judged() const { return perfect + good + bad + miss; }
};

class ResultScreen : public testing::Test {
protected:
    // The settings file is switched before the app is built, so that from then on scores are read
    // from and written to the test's own folder. The level is filled in last, once the assets are
    // loaded.
    void SetUp() override {
        Prefs::UseFile(folder_ / "settings.sqlite");
        app_ = std::make_unique<HeadlessApp>();
        AppAssets::Load();
        RegisterScenes();
        level_->levelMd5 = kDigest;
        level_->levelHarder = 7;
        level_->musicName = "Song";
        level_->illustration = pictures::WhiteSquare();
    }
    // The app goes first, while the singletons its scenes may use still exist. The settings file
    // is let go here as well, before the temporary folder is removed along with the fixture.
    void TearDown() override {
        app_.reset();
        ResetAllSingletons();
        Prefs::UseFile();
    }

    // Opens the screen with the finished play (in place of one already open).
    OverUI& Open(const Record& r) {
        // The level is shared by every call of Open, so a field a test changes on it beforehand
        // shows up in the next screen.
        level_->levelHarderLv = r.harder;
        FinishedPlay play;
        play.request.level = level_;
        play.request.autoPlay = r.isAuto;
        play.request.keyboard = r.keyboard;
        // Hyper mode is set in the request here and in the outcome below from the same field, so
        // that the two agree.
        play.request.hyper = r.hyper;
        PlayOutcome& o = play.outcome;
        o.counts = {r.perfect, r.good, r.bad, r.miss};
        o.goodEarly = r.early;
        o.goodLate = r.late;
        o.score = r.score;
        o.maxCombo = r.maxCombo;
        o.hyper = r.hyper;
        o.health = r.health;
        SceneManager::LoadSceneAsync("OverMenu", LoadSceneMode::Single, play);
        // The scene is loaded asynchronously, so frames have to pass before its root can be found.
        app_->RunFrames(2);
        SceneObject* root = SceneObject::Find("OverUI");
        EXPECT_NE(root, nullptr);
        // The reference belongs to the open scene. The next Open replaces that scene, so a test
        // must go on with the new reference.
        return *root->GetComponent<OverUI>();
    }

    // The names of the rank badges shown.
    static std::string BadgesShown(OverUI& over) {
        // Names are joined with spaces, so comparing the result with a single name also proves
        // that no second badge is lit. A rank without a badge object is passed over.
        std::string shown;
        for (const Rank rank : kRanks) {
            if (SceneObject* badge = over.Badge(rank).get(); badge != nullptr && badge->activeSelf()) {
                shown += (shown.empty() ? "" : " ") + std::string(RankName(rank));
            }
        }
        return shown;
    }

    // Declared before the app, so it is destroyed after it.
    TempFolder folder_;
    std::unique_ptr<HeadlessApp> app_;
    std::shared_ptr<LevelInfo> level_ = std::make_shared<LevelInfo>();
};

TEST_F(ResultScreen, ShowsTheHandedOverPlayAndStoresItsScore) {
    OverUI& over = Open({.perfect = 3,
                         .good = 2,
                         .bad = 1,
                         .miss = 1,
                         .early = 1,
                         .late = 1,
                         .score = 612345,
                         .maxCombo = 4});
    EXPECT_EQ(over.score->text, "0612345");
    // Nothing was stored before, which counts as a best of 0, so the gain is the whole score.
    EXPECT_EQ(over.increaseScore->text, "+ 0612345");
    EXPECT_EQ(over.accurate->text, "60.00%"); // (2 x 0.6 + 3) / 7
    EXPECT_EQ(over.combo->text, "4 COMBO");
    EXPECT_EQ(over.perfect->text, "3");
    EXPECT_EQ(over.good->text, "2");
    EXPECT_EQ(over.bad->text, "1");
    EXPECT_EQ(over.miss->text, "1");
    EXPECT_EQ(over.early->text, "EARLY 1");
    EXPECT_EQ(over.late->text, "LATE 1");
    EXPECT_EQ(over.HyperText->text, "OFF");
    EXPECT_EQ(over.HyperBar->fillAmount, 0.0f);
    EXPECT_EQ(over.levelName->text, "Song");
    EXPECT_EQ(over.levelHarder->text, "IN  Lv.7");
    EXPECT_EQ(over.IlluShower->sprite, level_->illustration);
    EXPECT_EQ(over.backGround->sprite, level_->illustration);
    EXPECT_FALSE(over.backGround->object().activeSelf());
    EXPECT_EQ(BadgesShown(over), "f");
    // The 7 is the number of judged notes, 3 + 2 + 1 + 1, and not the level's difficulty, which
    // happens to be 7 too.
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 7), 612345);

    // A negative difficulty is shown as a question mark. Only the text is checked here.
    level_->levelHarder = -1;
    EXPECT_EQ(Open({.perfect = 1, .score = 1000000}).levelHarder->text, "IN  Lv.?");
}

TEST_F(ResultScreen, AStoredBestIsReplacedOnlyByABetterScoreAndNeverDeleted) {
    const Record play{.perfect = 90, .good = 8, .miss = 2, .score = 612345, .maxCombo = 50};
    // The raw settings key lets the test plant a text that SetLevelScore would not write. The
    // count in it is 90 + 8 + 2 = 100, the same for every case below.
    const std::string key = ScoreManager::LevelScoreKey(kDigest, play.judged());
    const std::string unreadable = "not what the program wrote";
    struct Case {
        const char* name;
        std::optional<int32_t> stored; // absent: an entry that does not decrypt
        Record record;
        bool hyper;
        const char* increase;
        std::optional<int32_t> after; // absent: the unreadable entry is still there
    };
    // All 100 notes are missed rather than left out, because a different count would lead to a
    // different stored entry.
    Record allMissed = play;
    allMissed.perfect = 0;
    allMissed.good = 0;
    allMissed.miss = play.judged();
    allMissed.score = 0;
    Record autoplay = play;
    autoplay.isAuto = true;
    // Each case sets the stored entry first, so their order does not matter. The gain is the score
    // less the best: 612345 - 600000 gives 0012345, and a gain of zero or less leaves the text
    // empty. Autoplay would beat 600000 but stores nothing, while hyper mode shows its label in
    // place of the gain and still stores.
    const Case cases[] = {
        {"lower than the best", 700000, play, false, "", 700000},
        {"higher than the best", 600000, play, false, "+ 0012345", 612345},
        {"equal to the best", 612345, play, false, "", 612345},
        {"best unreadable", std::nullopt, play, false, "+ 0612345", 612345},
        {"best unreadable, nothing scored", std::nullopt, allMissed, false, "", std::nullopt},
        {"autoplay", 600000, autoplay, false, "AUTOPLAY", 600000},
        {"hyper mode", 600000, play, true, "HYPER MODE", 612345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            ScoreManager::SetLevelScore(kDigest, play.judged(), *c.stored);
        } else {
            Prefs::SetString(key, unreadable);
        }
        Record record = c.record;
        record.hyper = c.hyper;
        OverUI& over = Open(record);
        EXPECT_EQ(over.increaseScore->text, c.increase);
        // An entry that cannot be read counts as a best of 0.
        EXPECT_EQ(over.best(), c.stored.value_or(0));
        if (c.after) {
            EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, play.judged()), *c.after);
        } else {
            // A score of 0 does not beat that 0, so nothing is written and the planted text
            // survives as it was.
            EXPECT_EQ(Prefs::GetString(key), unreadable);
        }
    }
}

TEST_F(ResultScreen, HyperModeShowsTheHealthLeft) {
    // The text is rounded and held at zero: 0.625 is 62.5 percent and reads 63%, and -0.2 reads
    // 0%.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "100%"}, {0.625f, "63%"}, {0.3f, "30%"}, {-0.2f, "0%"}};
    for (const auto& [health, text] : cases) {
        OverUI& over = Open({.perfect = 5, .miss = 10, .score = 10000, .hyper = true, .health = health});
        EXPECT_EQ(over.HyperText->text, text) << health;
        // The bar gets the health as handed over, even the negative one; only the text is limited.
        EXPECT_EQ(over.HyperBar->fillAmount, health);
    }
}

TEST_F(ResultScreen, APlayWithNothingJudgedReadsOneHundredPercentAndEarnsNoRank) {
    // A chart of fake notes only: 0 / 0 would read as not-a-number; it reads as the play screen
    // shows it before the first judgement. Nothing was done, so no rank is awarded.
    OverUI& over = Open({});
    EXPECT_EQ(over.accurate->text, "100.00%");
    // The record's own score is 0 here. With no notes judged the screen shows the full million
    // instead, and stores it under a note count of 0.
    EXPECT_EQ(over.score->text, "1000000");
    EXPECT_EQ(BadgesShown(over), "");
    EXPECT_EQ(over.rank(), std::nullopt);
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 0), 1000000);
}

TEST_F(ResultScreen, AllPerfectScoresTheFullMillionAgainstTheBest) {
    ScoreManager::SetLevelScore(kDigest, 500, 990000);
    // The score is handed over one point short. Since all 500 notes are perfect it counts as
    // 1000000, and the gain is taken from that: 1000000 - 990000 = 10000.
    OverUI& over = Open({.perfect = 500, .score = 999999, .maxCombo = 500});
    EXPECT_EQ(over.score->text, "1000000");
    EXPECT_EQ(over.increaseScore->text, "+ 0010000");
    EXPECT_EQ(BadgesShown(over), "tovi");
    EXPECT_EQ(over.finished.outcome.FinalScore(), 1000000);
}

TEST_F(ResultScreen, AKeyboardPlaySaysSoAndIsMeasuredAgainstTheKeyboardBestOnly) {
    // With no input named, the score is stored as a touch best.
    ScoreManager::SetLevelScore(kDigest, 10, 900000);
    struct Case {
        int32_t score;
        const char* increase;
        int32_t keyboardBest;
    };
    // The touch best is higher than all of them: each is measured against the keyboard best.
    const Case cases[] = {
        {800000, "KEYBOARD  + 0800000", 800000},
        {700000, "KEYBOARD", 800000},
        {850000, "KEYBOARD  + 0050000", 850000},
    };
    // The order of the cases matters, as each starts from the keyboard best the one before left
    // behind. The first finds none and gains all 800000, the second stays below it, and the third
    // gains 850000 - 800000 = 50000.
    for (const Case& c : cases) {
        OverUI& over = Open({.perfect = 9, .miss = 1, .score = c.score, .maxCombo = 9, .keyboard = true});
        EXPECT_EQ(over.increaseScore->text, c.increase) << c.score;
        EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 10, PlayInput::Keyboard), c.keyboardBest) << c.score;
        EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 10), 900000) << "the touch best stays";
    }
    // A touch play is measured against the touch best and leaves the keyboard best alone.
    OverUI& over = Open({.perfect = 9, .miss = 1, .score = 950000, .maxCombo = 9});
    // The gain is 950000 - 900000. Against the keyboard best of 850000 it would have been 100000.
    EXPECT_EQ(over.increaseScore->text, "+ 0050000");
    EXPECT_EQ(ScoreManager::GetLevelScore(kDigest, 10, PlayInput::Keyboard), 850000);
}

TEST_F(ResultScreen, TheDifficultyTextPicksTheBadgeAndTheSound) {
    const auto& sounds = AppAssets::ResultSounds();
    for (const AudioClipPtr& sound : sounds) {
        // Stops the test early, since two missing clips would compare as equal further down.
        ASSERT_NE(sound, nullptr) << "the build writes four result sounds";
    }
    using L = LevelInfo::HarderLV;
    struct Case {
        L harder;
        const char* text;
        int badge;
        int sound;
    };
    // The fifth difficulty has a badge of its own but shares the last sound, because there are
    // five badges and only four sounds.
    const Case cases[] = {{L::EZ, "EZ  Lv.7", 0, 0},
                          {L::HD, "HD  Lv.7", 1, 1},
                          {L::IN, "IN  Lv.7", 2, 2},
                          {L::AT, "AT  Lv.7", 3, 3},
                          {L::SP, "SP  Lv.7", 4, 3}};
    for (const Case& c : cases) {
        OverUI& over = Open({.perfect = 1, .score = 1000000, .harder = c.harder});
        EXPECT_EQ(over.levelHarder->text, c.text);
        EXPECT_EQ(over.levelHarderImage->sprite, pictures::DifficultyBadge(c.badge)) << c.text;
        EXPECT_EQ(over.audioSource.Clip(), sounds[static_cast<size_t>(c.sound)]) << c.text;
    }
}

TEST_F(ResultScreen, TheIllustrationButtonFadesTheFullPictureInAndOut) {
    OverUI& over = Open({.perfect = 1, .score = 1000000});
    ui::Image& picture = *over.backGround;
    over.ChangeBackGround();
    EXPECT_TRUE(picture.object().activeSelf());
    app_->RunFrames(30); // a quarter second into the half-second fade
    const float halfway = picture.color.a;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 1.0f);
    over.ChangeBackGround(); // ignored while the fade runs
    EXPECT_TRUE(picture.object().activeSelf());
    // With the 30 frames before, this makes 70, or about 0.58 s, just past the fade. Had the
    // second press started the fade anew, only 40 frames of it would have run and the picture
    // would not be fully opaque yet.
    app_->RunFrames(40);
    EXPECT_EQ(picture.color, (Color{1, 1, 1, 1}));

    over.ChangeBackGround();
    app_->RunFrames(30);
    // While fading out the picture must stay active, or it would vanish at once. It is switched
    // off only when the fade is over.
    EXPECT_TRUE(picture.object().activeSelf());
    EXPECT_LT(picture.color.a, 1.0f);
    app_->RunFrames(40);
    EXPECT_FALSE(picture.object().activeSelf());
}

TEST_F(ResultScreen, BackCoversTheScreenSilencesTheSoundAndOpensTheMenu) {
    OverUI& over = Open({.perfect = 1, .score = 1000000});
    // Without a clip, a volume of zero later on would prove little.
    ASSERT_NE(over.audioSource.Clip(), nullptr);
    over.ClickBack();
    // Had this call been obeyed, the play scene would open; the last check of the test rules that
    // out.
    over.ClickRetry(); // the first choice stands
    EXPECT_TRUE(over.blackCover->object().activeSelf());
    app_->RunFrames(125); // past the one-second fade
    EXPECT_EQ(over.blackCover->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(over.audioSource.Volume(), 0.0f);
    // The menu is still closed after 125 frames, about 1.04 s. With the 60 that follow it is 185,
    // about 1.54 s.
    EXPECT_EQ(SceneManager::GetSceneByName("Menu"), nullptr);
    app_->RunFrames(60); // past 1.5 s
    EXPECT_NE(SceneManager::GetSceneByName("Menu"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("OverMenu"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("GamePlay"), nullptr);
}

TEST(RankBadges, EachIsAHexagonOfItsOwnOnATransparentSquare) {
    std::vector<std::vector<uint8_t>> seen;
    for (const Rank rank : kRanks) {
        const auto badge = pictures::RankBadge(rank);
        ASSERT_NE(badge, nullptr);
        const Image& image = *badge->texture;
        ASSERT_EQ(image.width, pictures::kRankBadgeSize);
        ASSERT_EQ(image.height, pictures::kRankBadgeSize);
        // Pixels lie row by row with four bytes each, alpha last. The pixel at x 1, y 0 therefore
        // has its alpha at index 7.
        auto alpha = [&image](int x, int y) {
            return image.pixels[static_cast<size_t>((y * image.width + x) * 4 + 3)];
        };
        const int n = image.width;
        EXPECT_EQ(alpha(n / 2, n / 2), 255) << RankName(rank);
        // A point in the middle column, a tenth of the height from the edge, is already opaque, so
        // the shape nearly fills the square there while the corners stay clear.
        EXPECT_EQ(alpha(n / 2, n / 10), 255) << RankName(rank);
        for (const auto& [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}}) {
            EXPECT_EQ(alpha(x, y), 0) << RankName(rank) << " corner " << x << "," << y;
        }
        // Each badge is compared with those before it, which covers every pair once.
        for (const auto& other : seen) {
            EXPECT_NE(other, image.pixels) << RankName(rank) << " looks like another badge";
        }
        seen.push_back(image.pixels);
    }
}

// The screen arrives part by part: the score counts up on a copy (the screen's own text holds
// the score throughout), the buttons come last, and everything is in place within 1.5 s, or at
// once on a tap.
TEST_F(ResultScreen, ArrivesInSequenceWithinASecondAndAHalfOrAtOnceOnATap) {
    // Looks the screen up anew on each call, so it also works after a second Open. A missing part
    // or group gives -1, which fails a comparison with 0 or 1 instead of crashing.
    auto alphaOf = [](const char* name) {
        const SceneObject* part = SceneObject::Find("OverUI")->FindChild(name);
        const auto* group = part != nullptr ? part->GetComponent<ui::CanvasGroup>() : nullptr;
        return group != nullptr ? group->alpha : -1.0f;
    };
    auto countShown = [] {
        return SceneObject::Find("OverUI")->FindChild("ScoreCount")->GetComponent<ui::Text>()->text;
    };
    OverUI& over = Open({.perfect = 7, .score = 1000000, .maxCombo = 7});
    const auto& arrival = *over.object().GetComponent<ResultSequence>();
    // Open has already run 2 frames, so this makes 60, half a second at 120 frames a second.
    app_->RunFrames(58); // half a second in
    EXPECT_FALSE(arrival.finished());
    EXPECT_EQ(over.score->text, "1000000");
    EXPECT_EQ(alphaOf("Score"), 0.0f);
    // These are comparisons of text. They agree with the order of the numbers because each has
    // seven digits, padded with zeros.
    EXPECT_GT(countShown(), "0000000");
    EXPECT_LT(countShown(), "1000000");
    EXPECT_EQ(alphaOf("Illustration"), 1.0f);
    EXPECT_EQ(alphaOf("Retry"), 0.0f);
    app_->RunFrames(122); // 1.5 s in
    EXPECT_TRUE(arrival.finished());
    for (const char* part : {"Score", "Illustration", "Accuracy", "Miss", "HyperText", "Back", "Retry"}) {
        EXPECT_EQ(alphaOf(part), 1.0f) << part;
    }

    OverUI& again = Open({.perfect = 7, .score = 1000000, .maxCombo = 7});
    const auto& second = *again.object().GetComponent<ResultSequence>();
    // The sequence must still be running here, or the tap would prove nothing. Only 4 frames pass
    // in all, so time alone cannot finish it.
    EXPECT_FALSE(second.finished());
    app_->backend().Tap({960, 540});
    app_->RunFrames(2);
    EXPECT_TRUE(second.finished());
    EXPECT_EQ(alphaOf("Score"), 1.0f);
    EXPECT_EQ(alphaOf("Retry"), 1.0f);
}

} // namespace
} // namespace tovi

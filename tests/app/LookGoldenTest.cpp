// The look of play, element by element, drawn by the software renderer at fixed moments and
// compared with stored pictures: the hit effects as they grow and fade, every note kind plain and
// in its simultaneous form, the title card, the heads-up display leaving and finishing, and the
// result screen arriving. The level has no illustration, so its pictures also show the plain
// backdrop.
#include "GoldenImage.hpp"
#include "PlayFixtures.hpp"
#include "app/PlaySession.hpp"
#include "app/ResultSequence.hpp"
#include "effects/HitEffectManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "gameplay/NoteJudgement.hpp"
#include "play/LevelController.hpp"
#include "play/PauseGame.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using fixtures::MakeNote;

// One still line; the four kinds together at 3 s (shown in their simultaneous form), then each
// alone a little later.
Chart LookChart() {
    JudgeLineSet line = fixtures::StillLine(-3);
    const NoteType kinds[] = {NoteType::Click, NoteType::Drag, NoteType::Flick, NoteType::Hold};
    for (int i = 0; i < 4; ++i) {
        const float x = -6 + 4.0f * static_cast<float>(i);
        const double hold = kinds[i] == NoteType::Hold ? 0.5 : 0;
        line.notesAbove.push_back(MakeNote(kinds[i], 3.0, x, hold));
        line.notesAbove.push_back(MakeNote(kinds[i], 3.4 + 0.05 * i, x, hold));
    }
    for (NoteData& note : line.notesAbove) {
        note.speed = 6;
    }
    Chart chart;
    chart.judgeLineList = {line};
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    return chart;
}

class LookOfPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The level's name shows on screen: a fixed name in a folder of this process.
        root_ = fs::temp_directory_path() /
                ("tovi-look-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        level_ = root_ / "Night Drive.Aster.Lumen.7";
        fs::create_directories(level_);
        std::ofstream(level_ / "chart.json") << ChartWriter::WriteChart(LookChart());
        fixtures::WriteMarkerMusic(level_ / "music.wav", 6);
        fs::create_directories(root_ / "data");
        // An exact clock (a buffer of one frame at 128 frames a second), as the other pictures.
        options_ = fixtures::Options(root_ / "data");
        options_.dspBuffer = 375;
        options_.levelFolder = level_.string();
        options_.autoplay = true;
        options_.fps = 128;
        options_.screenshotWidth = 960;
        options_.screenshotHeight = 540;
    }
    void TearDown() override { fs::remove_all(root_); }

    static void PlayUntil(PlaySession& session, double gameTime) {
        for (int i = 0; i < 20000 && !(PauseGame::IsStart && LevelController::nowTime >= gameTime); ++i) {
            session.RunFrame();
        }
        ASSERT_GE(LevelController::nowTime, gameTime);
    }
    static void RunUntilFound(PlaySession& session, const char* name) {
        for (int i = 0; i < 20000 && SceneObject::Find(name) == nullptr; ++i) {
            session.RunFrame();
        }
        ASSERT_NE(SceneObject::Find(name), nullptr) << name;
    }
    // Saves the screen under the golden's name, to compare once the session is over.
    void Shoot(PlaySession& session, const std::string& name) {
        session.SaveScreenshot((root_ / (name + ".png")).string());
        shots_.push_back(name);
    }
    void ExpectGoldens() const {
        for (const std::string& name : shots_) {
            EXPECT_TRUE(testing::MatchesGolden(LoadPicture(root_ / (name + ".png")), name)) << name;
        }
    }

    fs::path root_;
    fs::path level_;
    PlayOptions options_;
    std::vector<std::string> shots_;
};

TEST_F(LookOfPlay, FromTheTitleCardThroughEffectsAndNotesToTheResult) {
    {
        PlaySession session(options_);
        // A fifth of a second into the play scene: the card is up, play has not begun.
        RunUntilFound(session, "TitleCard");
        session.RunFrames(26);
        EXPECT_FALSE(PauseGame::IsStart);
        Shoot(session, "look-title-card");
        // Gone by the time play begins: the card never holds the start back.
        const Ref<SceneObject> card(*SceneObject::Find("TitleCard"));
        for (int i = 0; i < 20000 && !PauseGame::IsStart; ++i) {
            session.RunFrame();
        }
        ASSERT_TRUE(card);
        EXPECT_FALSE(card->activeSelf());

        // The three kinds of burst side by side, at three moments of their half second.
        PlayUntil(session, 1.0);
        HitEffectManager* effects = HitEffectManager::instance();
        ASSERT_NE(effects, nullptr);
        effects->ShowEffect(HitACC::Perfect, {-5, 0, 0}, nullptr, 0, NoteType::Click);
        effects->ShowEffect(HitACC::Good, {0, 0, 0}, nullptr, 0, NoteType::Click);
        effects->ShowEffect(HitACC::Bad, {5, 0, 0}, nullptr, 0, NoteType::Click);
        const std::pair<int, const char*> moments[] = {
            {13, "look-effects-0.10s"}, {19, "look-effects-0.25s"}, {19, "look-effects-0.40s"}};
        for (const auto& [frames, name] : moments) {
            session.RunFrames(frames);
            Shoot(session, name);
        }

        PlayUntil(session, 2.85);
        Shoot(session, "look-notes");

        // The level's end: the display slides away.
        for (int i = 0; i < 20000 && PauseGame::IsStart; ++i) {
            session.RunFrame();
        }
        session.RunFrames(26);
        Shoot(session, "look-end-level");

        // The result screen half-way through its arrival, and once it has arrived.
        RunUntilFound(session, "OverUI");
        session.RunFrames(64);
        Shoot(session, "look-result-0.5s");
        session.RunFrames(160);
        const auto* arrival = SceneObject::Find("OverUI")->GetComponent<ResultSequence>();
        ASSERT_NE(arrival, nullptr);
        EXPECT_TRUE(arrival->finished());
        Shoot(session, "look-result-end");
    }
    ExpectGoldens();
}

TEST_F(LookOfPlay, LeavingFromThePausePanelSlidesTheDisplayAway) {
    {
        PlaySession session(options_);
        PlayUntil(session, 2.0);
        PauseGame* pause = LevelController::instance()->pauseManager.get();
        pause->ClickPauseButton();
        pause->ClickPauseButton();
        session.RunFrames(40);
        pause->ClickBack();
        session.RunFrames(26);
        Shoot(session, "look-exit-level");
    }
    ExpectGoldens();
}

} // namespace
} // namespace tovi

// The look of play, element by element, drawn by the software renderer at fixed moments and
// compared with stored pictures: the hit effects as they grow and fade, every note kind plain and
// in its simultaneous form, the title card, the heads-up display leaving and finishing, and the
// result screen arriving. The level has no illustration, so its pictures also show the plain
// backdrop.
#include "PlayPictures.hpp"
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
    return testing::OneLineChart(std::move(line), 6);
}

class LookOfPlay : public testing::PlayPictures {
protected:
    void SetUp() override { MakeLevel("tovi-look-", "Night Drive.Aster.Lumen.7", LookChart(), 6); }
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

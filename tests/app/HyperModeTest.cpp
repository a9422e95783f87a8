// Hyper mode end to end: the failure limit by note count, the health bar, the break-apart of
// lines and notes, the slowed music, the result four seconds later, and a fresh bar on retry.
#include "ExactPlay.hpp"
#include "engine/Physics2D.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/HealthBarManager.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

constexpr double kSpacing = 0.25;

// `judged` clicks from 1 s on, a quarter second apart, then the rest of `total` far beyond the
// music, where they are never judged.
Chart ChartOf(int total, int judged) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    for (int i = 0; i < total; ++i) {
        const double time = i < judged ? 1.0 + kSpacing * i : 60.0 + 0.01 * i;
        line.notesAbove.push_back(MakeNote(NoteType::Click, time, static_cast<float>(i % 5) - 2));
    }
    chart.judgeLineList = {line, StillLine(3)};
    chart.numOfNotes = total;
    return chart;
}

// Taps on the first `count` notes, on their times.
std::vector<TouchEvent> HitFirst(int count) {
    std::vector<TouchEvent> touches;
    for (int i = 0; i < count; ++i) {
        for (const TouchEvent& e : Tap(1.0 + kSpacing * i, static_cast<float>(i % 5) - 2)) {
            touches.push_back(e);
        }
    }
    return touches;
}

struct Failure {
    double at{-1};
    int missesAtFailure{-1};
};

Failure WatchForFailure(ExactPlay& play) {
    auto failure = std::make_shared<Failure>();
    play.afterFrame = [failure] {
        const LevelController* controller = LevelController::instance();
        if (failure->at < 0 && controller != nullptr && controller->missOverload) {
            failure->at = LevelController::nowTime;
            failure->missesAtFailure = controller->play().state().counts.miss;
        }
    };
    play.RunToEnd();
    return *failure;
}

TEST(HyperMode, FailsWhenTheBadsAndMissesReachTheLimitOfTheNoteCount) {
    struct Case {
        int notes;
        int limit;
    };
    for (const Case c : {Case{500, 10}, Case{501, 12}}) {
        SCOPED_TRACE(c.notes);
        ExactPlay play("hyper-" + std::to_string(c.notes), ChartOf(c.notes, c.limit + 3),
                       1 + kSpacing * c.limit + 2, {}, {.hyper = true, .dataDir = {}});
        const Failure failure = WatchForFailure(play);
        EXPECT_EQ(HealthBarManager::maxMissAndBad, c.limit);
        ASSERT_GE(play.judged().size(), static_cast<size_t>(c.limit));
        // Seen on the frame of the limit-th Miss; the notes still to come are never judged.
        EXPECT_EQ(failure.at, play.judged()[static_cast<size_t>(c.limit) - 1].time);
        EXPECT_EQ(failure.missesAtFailure, c.limit);
        EXPECT_EQ(play.judged().size(), static_cast<size_t>(c.limit));
        const PlayResult result = play.session().Result();
        EXPECT_TRUE(result.hyper);
        EXPECT_EQ(result.miss, c.limit);
        EXPECT_EQ(result.rank, "f");
    }
}

TEST(HyperMode, AFailedPlayBreaksApartSlowsTheMusicAndShowsTheResultFourSecondsLater) {
    // Three Perfects, then Misses until the tenth.
    ExactPlay play("hyper-fail", ChartOf(500, 16), 8, HitFirst(3), {.hyper = true, .dataDir = {}});
    play.RunUntil(0.5);
    LevelController* controller = LevelController::instance();
    ASSERT_NE(controller, nullptr);
    HealthBarManager* bar = HealthBarManager::instance();
    ASSERT_NE(bar, nullptr);
    SceneObject& hpBar = bar->HPBar->object();
    EXPECT_EQ(HealthBarManager::nowHP, 1.0f);

    // The lines that break apart, while they still carry their behaviours.
    std::vector<Ref<SceneObject>> lines;
    for (const Ref<JudgementLine>& line : controller->judgelines) {
        lines.emplace_back(line->object());
    }

    // Half the health after five Misses: still white. A sixth turns it red. (The fifth Miss is
    // the note at 2.75 s, scored 0.1875 s later; the bar takes 0.1 s to follow.)
    play.RunUntil(1.0 + kSpacing * 7 + 0.34);
    EXPECT_EQ(LevelController::instance()->play().state().counts.miss, 5);
    EXPECT_FLOAT_EQ(hpBar.localScale().x, 0.5f);
    // White but for the rounding of five single-precision tenths taken off.
    EXPECT_NEAR(bar->HPBar->color.g, 1.0f, 1e-5f);
    EXPECT_NEAR(bar->HPBar->color.b, 1.0f, 1e-5f);
    play.RunUntil(1.0 + kSpacing * 8 + 0.34);
    EXPECT_EQ(LevelController::instance()->play().state().counts.miss, 6);
    EXPECT_FLOAT_EQ(bar->HPBar->color.g, 0.8f);
    EXPECT_FLOAT_EQ(bar->HPBar->color.r, 1.0f);

    while (!controller->missOverload) {
        play.RunFrame();
    }
    EXPECT_EQ(LevelController::instance()->play().state().counts.miss, 10);
    EXPECT_FALSE(PauseGame::IsStart);
    EXPECT_TRUE(PauseGame::IsPause);
    const double frozen = LevelController::nowTime;
    const int judgedAtFailure = static_cast<int>(play.judged().size());
    // The notes on screen when it failed become objects on their lines that break loose: the
    // three clicks still to come; those a minute away are not drawn and have nothing to show.
    std::vector<Ref<SceneObject>> notes;
    for (const Ref<SceneObject>& line : lines) {
        for (SceneObject* child : line->children()) {
            if (child->GetComponent<Rigidbody2D>() != nullptr) {
                notes.emplace_back(*child);
            }
        }
    }
    ASSERT_EQ(notes.size(), 16u - 13u);
    const float heightBefore = notes.back()->position().y;

    // Pausing is no longer possible.
    PauseGame* pause = controller->pauseManager.get();
    ASSERT_NE(pause, nullptr);
    pause->ClickPauseButton();
    pause->ClickPauseButton();

    // Every note on screen and every line: a body, no behaviour, falling and fading.
    play.RunFrame();
    for (const Ref<SceneObject>& ref : notes) {
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_NE(ref->GetComponent<SpriteRenderer>(), nullptr) << ref->name();
    }
    for (const Ref<SceneObject>& ref : lines) {
        ASSERT_NE(ref.get(), nullptr);
        EXPECT_NE(ref->GetComponent<Rigidbody2D>(), nullptr);
        EXPECT_EQ(ref->GetComponent<JudgementLine>(), nullptr);
    }
    const float pitchStart = controller->musicSource.Pitch();
    EXPECT_GT(pitchStart, 0.99f);

    // Halfway through the slide.
    play.session().RunFrames(kFps * 3 / 2);
    EXPECT_LT(notes.back()->position().y, heightBefore);
    const float halfway = controller->musicSource.Pitch();
    EXPECT_GT(halfway, 0.5f);
    EXPECT_LT(halfway, 1.0f);
    const float lineAlpha = lines.front()->GetChild(0)->GetComponent<SpriteRenderer>()->color.a;
    EXPECT_GT(lineAlpha, 0.0f);
    EXPECT_LT(lineAlpha, 1.0f);

    // After three seconds the music has slowed to half, everything has faded, the display is
    // gone; the result is still a second away.
    long frames = kFps * 3 / 2 + 1;
    while (frames < kFps * 3 + 2) {
        play.RunFrame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(controller->musicSource.Pitch(), 0.5f);
    EXPECT_EQ(lines.front()->GetChild(0)->GetComponent<SpriteRenderer>()->color.a, 0.0f);
    EXPECT_EQ(notes.back()->GetComponent<SpriteRenderer>()->color.a, 0.0f);
    EXPECT_FALSE(controller->m_level->parent()->parent()->activeSelf());
    EXPECT_FALSE(play.session().finished());
    EXPECT_FALSE(pause->pausePanel->object().activeSelf());

    while (!play.session().finished()) {
        play.RunFrame();
        ++frames;
    }
    // Four seconds of real time after the failing frame, give or take a frame.
    EXPECT_NEAR(static_cast<double>(frames), 4.0 * kFps, 2);
    // Nothing was judged after the failure and the game time stood still.
    EXPECT_EQ(static_cast<int>(play.judged().size()), judgedAtFailure);
    EXPECT_EQ(LevelController::nowTime, frozen);
    const PlayResult result = play.session().Result();
    EXPECT_EQ(result.perfect, 3);
    EXPECT_EQ(result.miss, 10);
    // Hits alone count in hyper mode: 3 / 500 of a million.
    EXPECT_EQ(result.score, 6000);
}

TEST(HyperMode, TheResultShowsTheHealthLeftAndARetryStartsWithAFullBar) {
    ExactPlay play("hyper-retry", ChartOf(20, 12), 6, {}, {.hyper = true, .dataDir = {}});
    play.RunToEnd();
    const OverUI* over = SceneObject::Find("OverUI")->GetComponent<OverUI>();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->increaseScore->text, "HYPER MODE");
    EXPECT_EQ(over->HyperText->text, "0%");
    EXPECT_EQ(over->HyperBar->fillAmount, HealthBarManager::nowHP);
    EXPECT_LE(HealthBarManager::nowHP, 0.0f);

    SceneObject::Find("OverUI")->GetComponent<OverUI>()->ClickRetry();
    auto replaying = [] {
        const LevelController* controller = LevelController::instance();
        return controller != nullptr && !controller->missOverload && PauseGame::IsStart;
    };
    for (int i = 0; i < 2000 && !replaying(); ++i) {
        play.RunFrame();
    }
    ASSERT_TRUE(PauseGame::IsStart);
    const HealthBarManager* bar = HealthBarManager::instance();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(HealthBarManager::isEnabled);
    EXPECT_EQ(HealthBarManager::nowHP, 1.0f);
    EXPECT_EQ(bar->HPBar->object().localScale().x, 1.0f);
    EXPECT_EQ(LevelController::instance()->play().state().counts.miss, 0);
    EXPECT_FALSE(LevelController::instance()->missOverload);
}

} // namespace
} // namespace tovi

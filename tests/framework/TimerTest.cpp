// Timers on a manual clock: completion strictly after the duration, pause and resume, global
// pause, Start after a pause; and the registry receiving the app's pause notice from the backend.
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "framework/Singleton.hpp"
#include "framework/TimerManager.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace tovi {
namespace {

// Drives timers with a clock set by hand and checks when they complete, how pauses count and how
// the registry walks its list. The first test is a table: RunCase plays the timed steps of a
// TimerCase against a registry and returns the time of completion, if there was one. The
// TimerManagerTest fixture gives the other timer cases a Tick that sets the clock and then updates
// the registry, in that order. The last two tests let the app's own frames do the work, for the
// backend's pause notice and for the life of the registry object.
enum class Act { Create, Pause, Resume, Start, PauseAll, ResumeAll };

// A time in seconds, meant to fall on a 0.1 s tick, and what to do then. Steps due on the same
// tick run in the order listed.
struct Step {
    float at;
    Act act;
};

// Create has to come before Pause, Resume and Start, which go through the timer it makes. PauseAll
// and ResumeAll act on the registry and may come earlier, as in the last case.
struct TimerCase {
    const char* name;
    float duration;
    std::vector<Step> steps;
    // Clock reading of the update that completed it; nullopt when it never did.
    std::optional<float> completedAt;
};

// The clock moves in 0.1 s ticks; at each tick the steps due run, then the registry updates.
std::optional<float> RunCase(const TimerCase& c) {
    // Each case gets its own app, so the clock and the registry start anew.
    HeadlessApp app;
    TimerManager& registry = TimerManager::instance();
    std::shared_ptr<Timer> timer;
    std::optional<float> completedAt;
    // Runs to 20 s, well past the latest completion expected, 13.1 s; a timer still waiting then
    // counts as not completed.
    for (int tick = 0; tick <= 200; ++tick) {
        // Worked out from the tick number, not summed up, so that rounding errors don't build up
        // over the run.
        const double now = tick / 10.0;
        Time::Advance(now);
        for (const Step& step : c.steps) {
            // Rounds because the step's time is a float: 0.7f times 10 may fall just beside 7, and
            // a plain cast could then pick tick 6.
            if (static_cast<int>(std::lround(step.at * 10)) != tick) {
                continue;
            }
            switch (step.act) {
            case Act::Create:
                timer = registry.Register(
                    c.duration, [&] { completedAt = static_cast<float>(now); }, nullptr, true);
                break;
            case Act::Pause:
                timer->Pause();
                break;
            case Act::Resume:
                timer->Resume();
                break;
            case Act::Start:
                timer->Start();
                break;
            case Act::PauseAll:
                registry.PauseAll();
                break;
            case Act::ResumeAll:
                registry.ResumeAll();
                break;
            }
        }
        // Comes after the steps, so a pause or resume already counts in the update of its own
        // tick.
        registry.Update();
    }
    return completedAt;
}

TEST(Timer, CasesOnAManualClock) {
    // clock:   0    0.4            5.4  6.0
    // timer:   |-----p   (paused)   r----|  -> 0.6 s after the resume, on the first tick above 1 s
    const TimerCase cases[] = {
        {"completes above its duration, never at it", 1, {{0, Act::Create}}, 1.1f},
        {"a pause is left out", 1, {{0, Act::Create}, {0.4f, Act::Pause}, {5.4f, Act::Resume}}, 6.1f},
        {"the background keeps the elapsed time",
         3,
         {{0, Act::Create}, {1, Act::PauseAll}, {11, Act::ResumeAll}},
         13.1f},
        {"paused by its owner, it stays paused after the background",
         1,
         {{0, Act::Create}, {0.5f, Act::Pause}, {1, Act::PauseAll}, {2, Act::ResumeAll}},
         std::nullopt},
        {"paused by its owner during the background, it stays paused",
         1,
         {{0, Act::Create}, {0.5f, Act::PauseAll}, {0.7f, Act::Pause}, {2, Act::ResumeAll}},
         std::nullopt},
        {"resumed during the background, it waits for the end of it",
         1,
         {{0, Act::Create}, {0.5f, Act::PauseAll}, {1, Act::Resume}, {2, Act::ResumeAll}},
         2.6f},
        {"paused, then resumed by its owner during the background",
         1,
         {{0, Act::Create}, {0.5f, Act::Pause}, {1, Act::PauseAll}, {1.5f, Act::Resume}, {2, Act::ResumeAll}},
         2.6f},
        {"Start after a pause counts the pause as elapsed",
         3,
         {{0, Act::Create}, {0.5f, Act::Pause}, {2.5f, Act::Start}},
         3.1f},
        {"made during the background, it runs at once",
         1,
         {{0.2f, Act::PauseAll}, {0.5f, Act::Create}},
         1.6f},
    };
    // Time held by either kind of pause is left out. With PauseAll at 1 s and ResumeAll at 11 s, a
    // 3 s timer has 2 s to go and reaches 3 s at 13.0, so the first tick above it is 13.1. Start
    // is the exception: after a pause from 0.5 to 2.5 s the timer still completes at 3.1.
    for (const TimerCase& c : cases) {
        const std::optional<float> completedAt = RunCase(c);
        // Stops here on a mismatch, so both values exist when they are compared below.
        ASSERT_EQ(completedAt.has_value(), c.completedAt.has_value()) << c.name;
        if (completedAt) {
            // The tolerance is far below the 0.1 s tick, so a completion one tick off fails.
            EXPECT_NEAR(*completedAt, *c.completedAt, 1e-4f) << c.name;
        }
    }
}

class TimerManagerTest : public ::testing::Test {
protected:
    // Takes the clock's absolute reading, not a step.
    void Tick(double now) {
        Time::Advance(now);
        registry.Update();
    }

    HeadlessApp app;
    // Declared after app because the registry lives on a scene object and needs the app to be
    // there first.
    TimerManager& registry = TimerManager::instance();
};

TEST_F(TimerManagerTest, AnAutoDestroyingTimerCompletesOnceAndLeavesTheList) {
    int completed = 0;
    int destroyed = 0;
    // The shared pointer keeps the timer readable after the registry has dropped it. It completes
    // at 0.6, the first tick above 0.5; the ticks up to 2.0 show that it doesn't run again.
    const auto timer = registry.RegisterOneShot(0.5f, [&] { ++completed; });
    timer->onDestroy.Add([&] { ++destroyed; });
    for (int tick = 1; tick <= 20; ++tick) {
        Tick(tick / 10.0);
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(timer->State(), EnumTimerState::Destroy);
    EXPECT_TRUE(registry.ListTimer().empty());
}

TEST_F(TimerManagerTest, RepeatingAndStandByTimersRestartOnCompletion) {
    int repeats = 0;
    const auto repeating = registry.Register(
        1, [&] { ++repeats; }, nullptr, true, true);
    // The last argument turns off the destruction on completion, so the timer ends in StandBy and
    // stays in the list.
    const auto once = registry.Register(1, nullptr, nullptr, true, false, nullptr, nullptr, false);
    for (int tick = 1; tick <= 35; ++tick) {
        Tick(tick / 10.0);
    }
    // Each round starts from the tick that completed the one before, not from the exact second, so
    // the times drift by a tick per round.
    EXPECT_EQ(repeats, 3); // at 1.1, 2.2 and 3.3
    EXPECT_EQ(once->State(), EnumTimerState::StandBy);
    EXPECT_EQ(registry.ListTimer().size(), 2u);
}

TEST_F(TimerManagerTest, ProgressUpdatesConditionsAndInterrupts) {
    std::vector<std::pair<float, float>> progress;
    registry.Register(
        2, nullptr, [&](float p, float delta) { progress.emplace_back(p, delta); }, true);
    bool ready = false;
    int conditionDone = 0;
    const auto condition = registry.Register([&] { return ready; }, [&] { ++conditionDone; }, nullptr, true);
    int interrupted = 0;
    bool stop = false;
    const auto interruptible = registry.Register(
        1, nullptr, nullptr, true, false, [&] { return stop; }, [&] { ++interrupted; });

    Tick(0.5);
    // The timer stops at 1.0, where it has not yet completed because 1.0 is not above its
    // duration. The interrupt pauses it, which is why the callback runs once although stop stays
    // true.
    stop = true;
    Tick(1.0);
    Tick(1.5);
    ready = true;
    Tick(2.0);
    Tick(2.5);
    ASSERT_GE(progress.size(), 2u);
    // 0.5 s of 2 s is 0.25. The second value passed is the time since the last update, 0.5 s for
    // each of these ticks.
    EXPECT_FLOAT_EQ(progress[0].first, 0.25f);
    EXPECT_FLOAT_EQ(progress[1].second, 0.5f);
    // A timer that waits for a condition has no length and reports -1; it completes in the first
    // update that finds the condition true, here at 2.0.
    EXPECT_EQ(condition->Duration(), -1);
    EXPECT_EQ(conditionDone, 1);
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(interruptible->State(), EnumTimerState::Pause);
}

TEST_F(TimerManagerTest, RegisteringTwiceOrADestroyedTimerIsIgnored) {
    std::vector<std::string> log;
    // Puts the level before the text so that one comparison covers both.
    LogSubscription subscription([&](LogLevel level, std::string_view line) {
        log.push_back(std::string(LogLevelName(level)) + ": " + std::string(line));
    });
    const auto timer = registry.Register(1);
    registry.Register(timer);
    EXPECT_EQ(registry.ListTimer().size(), 1u);
    const auto dead = std::make_shared<Timer>(1.0f);
    dead->Destroy();
    registry.Register(dead);
    EXPECT_EQ(registry.ListTimer().size(), 1u);
    // A single line: registering the listed timer again is silent, and the destroyed one is
    // refused with an error.
    EXPECT_EQ(log, std::vector<std::string>{"error: Can not register a destoyed timer"});
}

TEST_F(TimerManagerTest, TheWalkSeesTimersAddedDuringItAndSkipsOneThatMovesUp) {
    int lateUpdates = 0;
    std::shared_ptr<Timer> late;
    registry.Register(
        0.05f,
        [&] {
            // The timer repeats, so without this test every completion would register another one.
            if (!late) {
                late = registry.Register(
                    5, nullptr, [&](float, float) { ++lateUpdates; }, true);
            }
        },
        nullptr, true, true);
    Tick(0.1);
    EXPECT_EQ(lateUpdates, 1); // appended during the walk: updated in the same frame

    int nextUpdates = 0;
    // Walks a copy, because a destroyed timer leaves the registry's own list.
    for (const auto& timer : std::vector<std::shared_ptr<Timer>>(registry.ListTimer())) {
        timer->Destroy();
    }
    // Sits first in the list. At 0.2 it has run 0.1 s, completes and removes itself; the 5 s timer
    // moves from place 1 to place 0 while the walk goes on to place 1, and so misses this update.
    registry.RegisterOneShot(0.05f, nullptr);
    registry.Register(
        5, nullptr, [&](float, float) { ++nextUpdates; }, true);
    Tick(0.2);
    EXPECT_EQ(nextUpdates, 0); // moved into the place of the timer that removed itself
    Tick(0.3);
    EXPECT_EQ(nextUpdates, 1);
}

TEST(TimerManager, TheBackendsPauseNoticeHoldsEveryTimer) {
    HeadlessApp app(10);
    std::optional<double> doneAt;
    TimerManager::instance().RegisterOneShot(3, [&] { doneAt = Time::realtimeSinceStartup(); });
    app.RunFrames(10);
    // The notice takes effect in the frame that follows, which is why one is run before the flag
    // is read.
    app.backend().SendPause(true);
    app.RunFrames(1);
    EXPECT_TRUE(TimerManager::instance().IsGlobalPause());
    // Moves the clock without running frames, as when the app sits in the background.
    app.backend().AdvanceClock(10);
    app.backend().SendPause(false);
    app.RunUntil([&] { return doneAt.has_value(); }, 100);
    ASSERT_TRUE(doneAt.has_value());
    // Paused in frame 11 (1.1 s in), back in frame 12 (11.2 s): the other 1.9 s end at about 13.1 s,
    // on the first frame strictly past the duration in single precision.
    EXPECT_GE(*doneAt, 13.1 - 1e-9);
    // Leaves room for one more 0.1 s frame, in case the elapsed time rounds to no more than 3 s at
    // 13.1.
    EXPECT_LE(*doneAt, 13.2 + 1e-9);
    EXPECT_FALSE(TimerManager::instance().IsGlobalPause());
}

TEST(TimerManager, LivesOnThePersistentHostAndIsRemadeWhenDestroyed) {
    HeadlessApp app;
    TimerManager& first = TimerManager::instance();
    EXPECT_EQ(first.object().name(), "TimerManager");
    EXPECT_EQ(first.object().parent()->name(), kSingletonHostName);
    EXPECT_TRUE(first.object().isPersistent());
    EXPECT_EQ(&TimerManager::instance(), &first);
    Destroy(first.object());
    app.RunFrames(1);
    TimerManager& second = TimerManager::instance();
    EXPECT_EQ(second.object().parent(), SceneObject::Find(kSingletonHostName));
    // One child means that the destroyed registry is gone and its successor uses the same host
    // object.
    EXPECT_EQ(second.object().parent()->childCount(), 1);
}

} // namespace
} // namespace tovi

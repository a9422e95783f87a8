// Routines: the four waits, stopping by handle and by the host's destruction, errors.
#include "engine/Routine.hpp"

#include "TestBehaviours.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace tovi {
namespace {

using test::LogCatcher;

// Adds nothing to Behaviour: the tests only need a component that can own routines.
struct Host : Behaviour {};

// Records the frame in which each step ran.
Routine Steps(std::vector<long>& frames) {
    // The vector is held by reference across every wait, so the caller's vector must outlive the
    // routine.
    frames.push_back(Time::frameCount());
    co_await NextFrame{};
    frames.push_back(Time::frameCount());
    co_await WaitForSeconds{0.5};
    frames.push_back(Time::frameCount());
    co_await WaitRealtime{0.25};
    frames.push_back(Time::frameCount());
}

TEST(Routine, RunsAtOnceToItsFirstWaitAndResumesAsEachWaitEnds) {
    HeadlessApp app(10);
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    // Brings the frame count to 1, so the first entry shows that the routine began in the current
    // frame.
    app.RunFrames(1);
    std::vector<long> frames;
    const RoutineHandle handle = host.StartRoutine(Steps(frames));
    // No frame has run since the start: StartRoutine itself carries the body to its first wait
    // before it returns.
    EXPECT_EQ(frames, std::vector<long>{1});
    EXPECT_TRUE(handle.IsRunning());
    app.RunFrames(10);
    // The next frame is 2; 0.5 s of scaled time from frame 2 (0.2 s) is reached in frame 7; 0.25 s
    // of real time from frame 7 (0.7 s) is passed in frame 10 (1.0 s).
    EXPECT_EQ(frames, (std::vector<long>{1, 2, 7, 10}));
    EXPECT_FALSE(handle.IsRunning());
}

Routine CountScaledSeconds(int& resumed) {
    co_await WaitForSeconds{1};
    ++resumed;
}

Routine CountRealSeconds(int& resumed) {
    co_await WaitRealtime{1};
    ++resumed;
}

TEST(Routine, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsDoNot) {
    HeadlessApp app(10);
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    int scaled = 0;
    int real = 0;
    host.StartRoutine(CountScaledSeconds(scaled));
    host.StartRoutine(CountRealSeconds(real));
    Time::SetTimeScale(0);
    // Twenty frames at 10 a second are two real seconds, enough for the real wait of one second,
    // while scaled time gains nothing.
    app.RunFrames(20);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1);
    // One second of scaled time takes 10 frames; the eleventh is a margin, so the result does not
    // hang on how ten steps of 0.1 add up.
    app.RunFrames(11);
    EXPECT_EQ(scaled, 1);
}

Routine WaitForFlag(const bool& flag, int& resumed) {
    // The flag is captured by reference, so each check sees its current value. A copy would keep
    // the value from the start and the second wait below would never end.
    co_await WaitUntil{[&flag] { return flag; }};
    ++resumed;
}

TEST(Routine, WaitUntilGoesOnInTheFirstStepItsConditionHolds) {
    HeadlessApp app;
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    bool ready = true;
    int resumed = 0;
    host.StartRoutine(WaitForFlag(ready, resumed));
    EXPECT_EQ(resumed, 1); // already true: no frame lost

    ready = false;
    host.StartRoutine(WaitForFlag(ready, resumed));
    app.RunFrames(3);
    EXPECT_EQ(resumed, 1);
    ready = true;
    app.RunFrames(1);
    EXPECT_EQ(resumed, 2);
}

// Flags its own end, so a test sees whether the frame was destroyed (locals destroyed).
Routine Forever([[maybe_unused]] std::shared_ptr<int> token, int& steps) {
    // The token is a by-value parameter, so the coroutine frame holds its own copy until it is
    // destroyed. The loop has no exit, which leaves stopping from outside as the only way to
    // release it.
    for (;;) {
        ++steps;
        co_await NextFrame{};
    }
}

TEST(Routine, DestroyingTheHostStopsItsRoutinesAndFreesTheirState) {
    HeadlessApp app;
    SceneObject& object = SceneObject::Create("Host");
    Host& host = object.AddComponent<Host>();
    auto token = std::make_shared<int>(0);
    int steps = 0;
    const RoutineHandle first = host.StartRoutine(Forever(token, steps));
    const RoutineHandle second = host.StartRoutine(Forever(token, steps));
    // One owner here and one in each of the two suspended routines.
    EXPECT_EQ(token.use_count(), 3);
    app.RunFrames(2);
    // Each routine steps once when started and once in each of the two frames: 2 * (1 + 2) = 6.
    EXPECT_EQ(steps, 6);

    Destroy(object);
    app.RunFrames(1); // a host marked for destruction holds its routines until it goes
    EXPECT_EQ(steps, 6);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(second.IsRunning());
    // Back to the test's own copy: both coroutine frames are gone, not merely left suspended.
    EXPECT_EQ(token.use_count(), 1);
}

// The handle is taken by reference because it does not exist yet when the routine is created. The
// first wait matters: the body runs inside StartRoutine up to that point, and only afterwards is
// the caller's handle assigned, so an earlier Stop would act on an empty one.
Routine StopsItself(RoutineHandle& self, int& after) {
    co_await NextFrame{};
    self.Stop();
    ++after; // runs on to the next wait, then ends
    co_await NextFrame{};
    ++after;
}

TEST(Routine, StopByHandleEvenFromInsideTheRoutine) {
    HeadlessApp app;
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    int steps = 0;
    auto token = std::make_shared<int>(0);
    const RoutineHandle forever = host.StartRoutine(Forever(token, steps));
    host.StopRoutine(forever);
    EXPECT_FALSE(forever.IsRunning());
    // Checked without running a frame: stopping a suspended routine frees its state at once.
    EXPECT_EQ(token.use_count(), 1);

    RoutineHandle self;
    int after = 0;
    self = host.StartRoutine(StopsItself(self, after));
    app.RunFrames(3);
    // Only the increment right after Stop ran. The second lies behind a wait, and a stopped
    // routine is not resumed from it.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self.IsRunning());
}

Routine FailsLater() {
    co_await NextFrame{};
    throw std::runtime_error("request failed");
}

TEST(Routine, AnExceptionEndsTheRoutineAndReachesTheLog) {
    HeadlessApp app;
    LogCatcher log;
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    const RoutineHandle handle = host.StartRoutine(FailsLater());
    // The throw happens inside this call and must not come out of it, or the test would fail here.
    app.RunFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.lines, std::vector<std::string>{"exception: request failed"});
}

Routine StartsAnother(Host& host, std::vector<std::string>& order) {
    order.push_back("outer");
    // The list is passed as a parameter, not captured. A coroutine keeps its parameters in its own
    // frame, but captures stay in the lambda object, a temporary that is gone by the time the
    // routine resumes, so a capture would dangle at the second push.
    host.StartRoutine([](std::vector<std::string>& o) -> Routine {
        o.push_back("inner");
        co_await NextFrame{};
        o.push_back("inner again");
    }(order));
    co_await NextFrame{};
    order.push_back("outer again");
}

TEST(Routine, ARoutineCanStartAnother) {
    HeadlessApp app;
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    std::vector<std::string> order;
    host.StartRoutine(StartsAnother(host, order));
    app.RunFrames(1);
    // The inner routine runs to its wait before the outer one goes on, so it reaches NextFrame
    // first. The outer still resumes first: the order follows when routines were started, not when
    // they began waiting.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer again", "inner again"}));
}

} // namespace
} // namespace tovi

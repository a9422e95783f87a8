// The headless backend: its virtual clock, clock listeners and injected input as the engine sees
// them.
#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Drives the engine from a virtual clock and injected input, so that times and touches can be
// checked to exact values. Each RunFrames step moves the clock by one frame period, tells the
// clock listeners, and then lets the engine take over the new time and that frame's input. Input
// comes from a queue, one entry a frame, or from a script called for every frame. What a test
// queues or registers must therefore be in place before the RunFrames call that should see it.
TEST(HeadlessBackend, EveryFrameMovesTheClockByExactlyOneFrame) {
    HeadlessApp app;
    EXPECT_EQ(app.backend().frameRate(), 120);
    app.RunFrames(120);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 120);
    EXPECT_EQ(Time::frameCount(), 120);

    // The new rate applies from here on: 60 frames of 1/60 s add one more second to the one
    // already run.
    app.backend().SetFrameRate(60);
    app.RunFrames(60);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);

    // Scaling slows only the scaled time: 1 + 1 + 60 x 1/60 x 0.5 = 2.5, while real time reaches
    // 3.
    Time::SetTimeScale(0.5f);
    app.RunFrames(60);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 3.0);
    EXPECT_NEAR(Time::time(), 2.5, 1e-5);
    EXPECT_THROW(app.backend().SetFrameRate(0), std::invalid_argument);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
}

TEST(HeadlessBackend, ClockListenersHearTheNewTimeBeforeTheFrameRuns) {
    HeadlessApp app(100);
    std::vector<double> heard;
    std::vector<double> timeDuringFrame;
    const int id = app.backend().AddClockListener([&](double now) {
        heard.push_back(now);
        timeDuringFrame.push_back(Time::realtimeSinceStartup());
    });
    app.RunFrames(2);
    // Advancing by hand notifies listeners as well, which gives the entry 5.02; the frame after it
    // gives 5.03.
    app.backend().AdvanceClock(5);
    app.RunFrames(1);
    // One more frame runs after the removal, so a listener still attached would leave a fifth
    // entry.
    app.backend().RemoveClockListener(id);
    app.RunFrames(1);
    const std::vector<double> expectedHeard{0.01, 0.02, 5.02, 5.03};
    // The engine's time has not moved yet when the listener runs.
    const std::vector<double> expectedTime{0, 0.01, 0.02, 0.02};
    ASSERT_EQ(heard.size(), expectedHeard.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i], expectedHeard[i], 1e-12) << i;
        EXPECT_NEAR(timeDuringFrame[i], expectedTime[i], 1e-12) << i;
    }
}

TEST(HeadlessBackend, QueuedInputIsOneFrameEachWithMovementFilledIn) {
    HeadlessApp app;
    InputFrame first;
    first.AddTouch({3, TouchPhase::Began, {100, 200}, {}});
    first.SetKey(KeyCode::A, true);
    InputFrame second;
    second.AddTouch({3, TouchPhase::Moved, {130, 160}, {}});
    second.AddTouch({4, TouchPhase::Began, {500, 500}, {}});
    second.SetKey(KeyCode::A, true);
    app.backend().QueueInput(first);
    app.backend().QueueInput(second);

    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100, 200}));

    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // Worked out from the same finger's last position: 130 - 100 = 30 and 160 - 200 = -40. Finger
    // 4 has no earlier position, so its movement is zero.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -40}));
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, (Vector2{}));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerDown());

    // The queue is empty now, and a frame without input releases whatever was held: the key and
    // the pointer both report going up. The pointer had followed finger 3, not finger 4.
    app.RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{130, 160})); // kept once released
}

TEST(HeadlessBackend, AnInputScriptAddsToEveryFrame) {
    HeadlessApp app(10);
    app.backend().SetInputScript([](long frame, double time, InputFrame& input) {
        // Frames count from 1, and the script gets the time the frame is moving to: 0.3 s in frame
        // 3 at 10 frames a second, hence x = 30.
        if (frame == 3) {
            input.AddTouch({0, TouchPhase::Began, {static_cast<float>(time * 100), 0}, {}});
        }
    });
    app.RunFrames(2);
    EXPECT_EQ(Input::touchCount(), 0);
    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 30);
}

TEST(HeadlessBackend, ATapIsABeganFrameThenAnEndedFrame) {
    HeadlessApp app;
    app.backend().Tap({10, 20});
    EXPECT_EQ(app.backend().queuedFrames(), 2);
    app.RunFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    app.RunFrames(1);
    // The ended touch is still listed in its last frame, and the pointer's release is reported in
    // that same frame.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetPointerUp());
}

// Three touches too many are offered; the count must stop at the capacity.
TEST(InputFrame, DropsTouchesBeyondItsCapacity) {
    InputFrame frame;
    for (int i = 0; i < InputFrame::kMaxTouches + 3; ++i) {
        frame.AddTouch({i, TouchPhase::Began, {}, {}});
    }
    EXPECT_EQ(frame.touchCount, InputFrame::kMaxTouches);
}

} // namespace
} // namespace tovi

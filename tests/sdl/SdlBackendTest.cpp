// The window backend on SDL's dummy video driver: the screen size, events pushed through SDL's
// queue reaching the engine as input and notices, the quit notice ending the run, and frame
// pacing.
#include "GoldenImage.hpp"
#include "SyntheticScene.hpp"
#include "engine/Application.hpp"
#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/sdl/FramePacer.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "engine/sdl/SdlApp.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

namespace tovi {
namespace {

class NoticeRecorder final : public Behaviour {
public:
    std::vector<bool> focus;
    std::vector<bool> pause;
    void OnApplicationFocus(bool hasFocus) override { focus.push_back(hasFocus); }
    void OnApplicationPause(bool isPaused) override { pause.push_back(isPaused); }
};

void Push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

SDL_Event WindowEvent(SDL_Window* window, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = what;
    return e;
}

SdlWindowOptions SmallWindow() {
    SdlWindowOptions options;
    options.width = 800;
    options.height = 450;
    options.frameRate = {FrameRate::Kind::Fixed, 120};
    return options;
}

// Run under a real X server (Xvfb, Mesa): the window draws with GL, and what it draws is what the
// headless renderer draws of the same scene, within the goldens' tolerance.
TEST(SdlBackend, TheWindowDrawsAsTheHeadlessPicturesDo) {
    SdlWindowOptions options = SmallWindow();
    options.width = 640;
    options.height = 360;
    SdlApp app(options);
    if (!app.backend().gl()) {
        GTEST_SKIP() << "no GL for a window here";
    }
    testing::BuildSyntheticScene();
    app.RunFrames(3);
    app.backend().Render(app.engine());
    const Image window = app.backend().ReadDrawn();
    ScreenshotRenderer headless(Screen::width(), Screen::height());
    headless.Render(app.engine(), &app.backend().message());
    const testing::Difference d = testing::Compare(window, headless.Capture(), 24);
    EXPECT_LE(d.share, 0.005) << "largest difference " << d.largest;
    EXPECT_NE(std::count(window.pixels.begin(), window.pixels.end(), window.pixels[0]),
              static_cast<long>(window.pixels.size()))
        << "something was drawn";
}

TEST(SdlBackend, OpensAWindowWhoseDrawableSizeIsTheScreen) {
    SdlApp app(SmallWindow());
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 450);
    EXPECT_FALSE(app.backend().rendererName().empty());
    testing::BuildSyntheticScene();
    app.RunFrames(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_GT(Time::realtimeSinceStartup(), 0);

    SDL_SetWindowSize(app.backend().window(), 1000, 500);
    app.RunFrames(1);
    EXPECT_EQ(Screen::width(), 1000);
    EXPECT_EQ(Screen::height(), 500);
}

TEST(SdlBackend, PushedEventsReachTheEngineAsInputAndNotices) {
    SdlApp app(SmallWindow());
    auto& recorder = SceneObject::Create("Recorder").AddComponent<NoticeRecorder>();
    app.RunFrames(1);

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 400;
    press.button.y = 100;
    Push(press);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    Push(escape);
    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{400, 350}));
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));

    Push(WindowEvent(app.backend().window(), SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(app.backend().window(), SDL_WINDOWEVENT_MINIMIZED));
    app.RunFrames(1);
    EXPECT_EQ(recorder.focus, std::vector<bool>{false});
    EXPECT_EQ(recorder.pause, std::vector<bool>{true});
    EXPECT_FALSE(Application::isFocused());
    EXPECT_TRUE(Application::isPaused());
    // The press was cancelled by the focus loss.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);

    Push(WindowEvent(app.backend().window(), SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(app.backend().window(), SDL_WINDOWEVENT_FOCUS_GAINED));
    app.RunFrames(1);
    EXPECT_EQ(recorder.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(recorder.pause, (std::vector<bool>{true, false}));
}

TEST(SdlBackend, AFingerOnATouchScreenIsOneTouchWithItsOwnTimes) {
    // Down, a move and up between two frames, a few milliseconds apart, as SDL stamps them when
    // they come; the mouse press SDL makes up from the finger is no second touch.
    SdlApp app(SmallWindow());
    app.RunFrames(1);
    SDL_Event finger{};
    finger.tfinger.touchId = 3;
    finger.tfinger.fingerId = 9;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    finger.type = SDL_FINGERDOWN;
    Push(finger);
    SDL_Event emulated{};
    emulated.type = SDL_MOUSEBUTTONDOWN;
    emulated.button.button = SDL_BUTTON_LEFT;
    emulated.button.which = SDL_TOUCH_MOUSEID;
    emulated.button.x = 400;
    emulated.button.y = 225;
    Push(emulated);
    SDL_Delay(6);
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.x = 0.75f;
    Push(finger);
    SDL_Delay(6);
    finger.type = SDL_FINGERUP;
    Push(finger);
    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    std::vector<InputEvent> touches;
    for (const InputEvent& e : Input::events()) {
        if (e.kind == InputEvent::Kind::Touch) {
            touches.push_back(e);
        }
    }
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches[1].phase, TouchPhase::Moved);
    EXPECT_EQ(touches[2].phase, TouchPhase::Ended);
    EXPECT_EQ(touches[1].position, (Vector2{600, 225}));
    EXPECT_GE(touches[1].time - touches[0].time, 0.005);
    EXPECT_GE(touches[2].time - touches[1].time, 0.005);
    EXPECT_LE(touches[2].time, Input::eventTime());
}

TEST(SdlBackend, TheInputFilterHasTheLastWordOnAFramesInput) {
    SdlApp app(SmallWindow());
    app.backend().SetInputFilter([](InputFrame& input) {
        input.touchCount = 0;
        input.AddTouch({3, TouchPhase::Began, {10, 20}, {}});
    });
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 400;
    press.button.y = 100;
    Push(press);
    app.RunFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 20}));
}

TEST(SdlBackend, ClosingTheWindowEndsTheRun) {
    SdlApp app(SmallWindow());
    app.RunFrames(2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    app.Run();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Time::frameCount(), 3);
}

TEST(SdlBackend, F11SwitchesFullscreenAndMessagesShowForAWhile) {
    SdlApp app(SmallWindow());
    EXPECT_FALSE(app.backend().isFullscreen());
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    Push(f11);
    app.RunFrames(1);
    EXPECT_TRUE(app.backend().isFullscreen());
    Push(f11);
    app.RunFrames(1);
    EXPECT_FALSE(app.backend().isFullscreen());

    app.backend().ShowMessage("Chart read error : Note count error");
    app.RunFrames(1);
    EXPECT_GT(app.backend().message().OpacityAt(Time::realtimeSinceStartup()), 0);
    EXPECT_EQ(app.backend().message().OpacityAt(Time::realtimeSinceStartup() + 2.1), 0);
}

// Run on a bare X server (no window manager) by the test list, which starts one; skipped
// elsewhere. What the window really is matters here, so the sizes come from the window itself
// after the display has had time to act.
TEST(SdlBackend, FullscreenOnABareXServerCoversTheDisplayAndComesBack) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::string_view(driver) != "x11") {
        GTEST_SKIP() << "needs an X display without a window manager";
    }
    SdlApp app(SmallWindow());
    auto settle = [&app] {
        for (int i = 0; i < 20; ++i) {
            app.RunFrames(1);
            SDL_Delay(10);
        }
    };
    auto size = [&app] {
        int w = 0, h = 0;
        SDL_GetWindowSize(app.backend().window(), &w, &h);
        return std::pair(w, h);
    };
    settle();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    ASSERT_EQ(size(), std::pair(800, 450));

    for (int round = 0; round < 2; ++round) {
        app.backend().SetFullscreen(true);
        settle();
        EXPECT_TRUE(app.backend().isFullscreen());
        EXPECT_EQ(size(), std::pair(display.w, display.h)) << round;
        // What is drawn is what the window shows: the screen is the window, not a larger picture.
        EXPECT_EQ(Screen::width(), display.w);
        EXPECT_EQ(Screen::height(), display.h);

        app.backend().SetFullscreen(false);
        settle();
        EXPECT_FALSE(app.backend().isFullscreen());
        EXPECT_EQ(size(), std::pair(800, 450)) << round;
        EXPECT_EQ(Screen::width(), 800);
    }
}

TEST(FramePacer, WaitsForTheTargetRateWithoutVsync) {
    FramePacer pacer;
    pacer.Configure(false, 60);
    EXPECT_TRUE(pacer.pacing());
    const double period = 1.0 / 120;
    // The first frame goes at once; each later one starts a period after the one before,
    // however long the frame itself took.
    EXPECT_DOUBLE_EQ(pacer.AfterPresent(0.0, 120), 0);
    EXPECT_NEAR(pacer.AfterPresent(0.002, 120), period - 0.002, 1e-12);
    EXPECT_NEAR(pacer.AfterPresent(period + 0.006, 120), period - 0.006, 1e-12);
    // Far behind: no rush to catch up, counting starts again.
    EXPECT_DOUBLE_EQ(pacer.AfterPresent(1.0, 120), 0);
    EXPECT_NEAR(pacer.AfterPresent(1.001, 120), period - 0.001, 1e-12);
    EXPECT_NEAR(pacer.AfterPresent(1.0 + period + 0.001, 60), 1.0 / 60 - 0.001, 1e-12);
}

TEST(FramePacer, TrustsVsyncUntilFramesComeFasterThanTheDisplay) {
    FramePacer pacer;
    pacer.Configure(true, 60);
    double now = 0;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(pacer.AfterPresent(now, 120), 0);
        now += 1.0 / 60;
    }
    EXPECT_FALSE(pacer.pacing());
    // Presenting returns at once: after one window of frames it paces by itself.
    for (int i = 0; i < 40; ++i) {
        pacer.AfterPresent(now, 120);
        now += 0.0005;
    }
    EXPECT_TRUE(pacer.pacing());
    EXPECT_GT(pacer.AfterPresent(now, 120), 0.005);
}

} // namespace
} // namespace tovi

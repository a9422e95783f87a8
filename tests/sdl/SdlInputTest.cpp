// SDL events to touches, keys, text and notices, fed as synthetic events without a window.
#include "engine/sdl/SdlInput.hpp"

#include "engine/Input.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Builds a button event in window points counted from the top left, the way SDL reports a mouse.
// The default which of 0 stands for an ordinary mouse; tests pass SDL_TOUCH_MOUSEID to mark a
// press that SDL made up from a finger.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The state always claims the left button is held, even in tests where it was never pressed. A
// touch therefore has to come from a press seen earlier, not from this mask.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    e.motion.state = SDL_BUTTON_LMASK;
    return e;
}

// Positions are fractions of the window from 0 to 1, not points. A finger is known by its device
// together with its finger id, so tests that need a second touch screen pass a device other than
// 7.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A nonzero repeat marks the key-downs a platform keeps sending while a key is held.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// The event as SDL stamps it, `ms` after SDL started.
SDL_Event At(SDL_Event e, Uint32 ms) {
    // The timestamp sits at the same place in each SDL event struct, so setting it through common
    // works for touches, mouse and keys alike. The event is taken by value, so the caller's own
    // copy keeps its old stamp.
    e.common.timestamp = ms;
    return e;
}

// No window id is set, since these events go straight to Handle and no window exists.
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// GoogleTest builds a new fixture for each test, so touches, held keys and pending notices don't
// leak from one test into the next. The sizes given here fix the arithmetic of the expected
// positions: x doubles, and y is doubled and then taken from 1080.
class SdlInputTest : public ::testing::Test {
protected:
    // A window of 960 x 540 points on a display with two pixels per point.
    SdlInputTest() { input.SetSizes(960, 540, 1920, 1080); }

    // Ends a frame: what Handle gathered since the last call is taken out, so calling this twice
    // in a row gives two different frames. TakeFrame appends to the notices, so they are cleared
    // first and afterwards hold this frame's only.
    InputFrame Frame() {
        InputFrame frame;
        notices.clear();
        input.TakeFrame(frame, notices);
        return frame;
    }

    // Only the first touchCount slots belong to the frame; reading further would compare slots
    // that hold no touch.
    static std::vector<TouchPhase> Phases(const InputFrame& frame) {
        std::vector<TouchPhase> phases;
        for (int i = 0; i < frame.touchCount; ++i) {
            phases.push_back(frame.touches[static_cast<size_t>(i)].phase);
        }
        return phases;
    }
    // These are the engine's small ids in slot order, not the finger ids SDL sent.
    static std::vector<int> Ids(const InputFrame& frame) {
        std::vector<int> ids;
        for (int i = 0; i < frame.touchCount; ++i) {
            ids.push_back(frame.touches[static_cast<size_t>(i)].fingerId);
        }
        return ids;
    }

    SdlInput input;
    std::vector<AppNotice> notices;
};

TEST_F(SdlInputTest, TheMouseIsTouchZeroInPixelsFromTheBottomLeft) {
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    InputFrame f = Frame();
    ASSERT_EQ(f.touchCount, 1);
    EXPECT_EQ(f.touches[0].fingerId, 0);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    // Point (100, 50) is pixel (200, 100) from the top, and 1080 - 100 = 980 from the bottom.
    EXPECT_EQ(f.touches[0].position, (Vector2{200, 980}));

    // Two moves within one frame give one Moved touch whose delta spans both: from (200, 980) to
    // (240, 1020) is (40, 40).
    input.Handle(MouseMotion(110, 40));
    input.Handle(MouseMotion(120, 30));
    f = Frame();
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f.touches[0].position, (Vector2{240, 1020}));
    EXPECT_EQ(f.touches[0].deltaPosition, (Vector2{40, 40}));

    // Without new events a held touch stays in the frame, but its delta must fall back to zero or
    // the last move would count again.
    f = Frame();
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(f.touches[0].deltaPosition, (Vector2{0, 0}));

    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 120, 30));
    EXPECT_EQ(Phases(Frame()), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(Frame().touchCount, 0);

    // Other buttons and moves without a press are no touch.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    // The motion event says the left button is down, yet only the right one was pressed, so no
    // touch may start.
    input.Handle(MouseMotion(20, 20));
    EXPECT_EQ(Frame().touchCount, 0);
}

TEST_F(SdlInputTest, APressAndReleaseBetweenFramesIsStillSeen) {
    // A touch shows one phase per frame. The release has to wait for the next frame, or the press
    // would be overwritten and a fast tap lost.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 480, 270));
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 480, 270));
    EXPECT_EQ(Phases(Frame()), std::vector<TouchPhase>{TouchPhase::Began});
    EXPECT_EQ(Phases(Frame()), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(Frame().touchCount, 0);

    // Through the engine's input this is a pointer press in one frame and a release in the next.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 480, 270));
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 480, 270));
    // Input is shared by the whole test program, so it is reset before use and again at the end to
    // leave nothing for other tests.
    Input::Reset();
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetPointerDown());
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetPointerUp());
    Input::Reset();
}

TEST_F(SdlInputTest, FingersKeepThePlatformsOrderAndTakeTheLowestFreeId) {
    // Touch positions are fractions of the window, y from the top.
    input.Handle(Finger(SDL_FINGERDOWN, 11, 0.25f, 0.5f));
    input.Handle(Finger(SDL_FINGERDOWN, 22, 0.75f, 0.25f));
    InputFrame f = Frame();
    EXPECT_EQ(Ids(f), (std::vector<int>{0, 1}));
    // 0.25 * 1920 = 480, and y is turned over: (1 - 0.5) * 1080 = 540.
    EXPECT_EQ(f.touches[0].position, (Vector2{480, 540}));
    EXPECT_EQ(f.touches[1].position, (Vector2{1440, 810}));

    input.Handle(Finger(SDL_FINGERUP, 11, 0.25f, 0.5f));
    input.Handle(Finger(SDL_FINGERMOTION, 22, 0.5f, 0.5f));
    f = Frame();
    EXPECT_EQ(Phases(f), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Moved}));
    // The ended finger keeps slot 0 for this frame, so the moving one is still in slot 1. It goes
    // from (1440, 810) to (960, 540).
    EXPECT_EQ(f.touches[1].deltaPosition, (Vector2{-480, -270}));

    // The ended one is gone; a new finger takes the freed id and the slot after the held one.
    input.Handle(Finger(SDL_FINGERDOWN, 33, 0.1f, 0.1f));
    f = Frame();
    // Slot and id part ways here: the held finger moves up to slot 0 but keeps id 1, while the new
    // one gets id 0 in slot 1. Code that follows a finger must go by id, not by slot.
    EXPECT_EQ(Ids(f), (std::vector<int>{1, 0}));
    EXPECT_EQ(Phases(f), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Began}));

    // The same finger id on another touch device is another finger.
    input.Handle(Finger(SDL_FINGERDOWN, 33, 0.9f, 0.9f, 8));
    // Finger 22 and finger 33 on device 7, plus finger 33 on device 8.
    EXPECT_EQ(Frame().touchCount, 3);
}

TEST_F(SdlInputTest, EventsSdlMakesUpFromTheOtherDeviceAreIgnored) {
    // SDL can turn touches into mouse events and mouse events into touches, each marked with a
    // special id. Taking both kinds would count one press twice.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    input.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_EQ(Frame().touchCount, 0);
}

TEST_F(SdlInputTest, EveryEventBetweenTwoFramesKeepsItsOwnTimeAndOrder) {
    // A finger on a touch screen goes down, moves twice and comes up while a key is tapped, all
    // between two frames; the mouse events SDL makes up from the finger are no second touch.
    input.Handle(At(Finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), 1000));
    input.Handle(At(MouseButton(SDL_MOUSEBUTTONDOWN, 240, 270, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 1000));
    input.Handle(At(Finger(SDL_FINGERMOTION, 5, 0.3f, 0.5f), 1004));
    input.Handle(At(Key(SDL_KEYDOWN, SDLK_f), 1005));
    input.Handle(At(Key(SDL_KEYDOWN, SDLK_f, 1), 1006));
    input.Handle(At(MouseMotion(290, 270, SDL_TOUCH_MOUSEID), 1007));
    input.Handle(At(Finger(SDL_FINGERMOTION, 5, 0.35f, 0.5f), 1008));
    input.Handle(At(Key(SDL_KEYUP, SDLK_f), 1009));
    input.Handle(At(Finger(SDL_FINGERUP, 5, 0.35f, 0.5f), 1012));
    InputFrame f;
    // Called directly, not through Frame(), to pass the current time in milliseconds; it comes
    // back as eventTime in seconds.
    input.TakeFrame(f, notices, 1020);
    EXPECT_DOUBLE_EQ(f.eventTime, 1.020);
    // The defaulted comparison lets whole lists be compared at once, so a missing, extra or
    // reordered event fails the test. Times and positions must match exactly, with no tolerance.
    struct Seen {
        InputEvent::Kind kind;
        TouchPhase phase;
        bool repeat;
        float x;
        double time;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const InputEvent& e : f.events) {
        seen.push_back({e.kind, e.phase, e.repeat, e.position.x, e.time});
    }
    using K = InputEvent::Kind;
    using P = TouchPhase;
    // Nine events go in and seven come out, as the two marked SDL_TOUCH_MOUSEID are dropped. A key
    // repeat appears as another Began with repeat set, and keys have x 0. The touch positions are
    // 0.25, 0.3 and 0.35 of 1920.
    const std::vector<Seen> expected = {
        {K::Touch, P::Began, false, 480, 1.000}, {K::Touch, P::Moved, false, 576, 1.004},
        {K::Key, P::Began, false, 0, 1.005},     {K::Key, P::Began, true, 0, 1.006},
        {K::Touch, P::Moved, false, 672, 1.008}, {K::Key, P::Ended, false, 0, 1.009},
        {K::Touch, P::Ended, false, 672, 1.012},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(f.touchCount, 1) << "the finger, once";
}

TEST_F(SdlInputTest, NoMoreTouchesThanTheFrameHolds) {
    // Three fingers more than fit go down; the extra ones must be dropped, not written past the
    // last slot.
    for (int i = 0; i < InputFrame::kMaxTouches + 3; ++i) {
        input.Handle(Finger(SDL_FINGERDOWN, i, 0.5f, 0.5f));
    }
    EXPECT_EQ(Frame().touchCount, InputFrame::kMaxTouches);
}

TEST_F(SdlInputTest, KeysAreHeldAndAQuickTapLastsOneFrame) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Both enter keys lead to Return, and a key the engine has no code for gives None.
    const Case cases[] = {{SDLK_ESCAPE, KeyCode::Escape}, {SDLK_SPACE, KeyCode::Space},
                          {SDLK_F11, KeyCode::F11},       {SDLK_a, KeyCode::A},
                          {SDLK_z, KeyCode::Z},           {SDLK_7, KeyCode::Alpha7},
                          {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return},
                          {SDLK_F1, KeyCode::F1},         {SDLK_CAPSLOCK, KeyCode::None}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
    }

    Input::Reset();
    input.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Held, with the platform's repeats: not pressed again.
    input.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE, 1));
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    input.Handle(Key(SDL_KEYUP, SDLK_ESCAPE));
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

    // Pressed and released between two frames: down in one, up in the next.
    input.Handle(Key(SDL_KEYDOWN, SDLK_SPACE));
    // As with a quick mouse click, the key's release is held back one frame so that the press is
    // seen.
    input.Handle(Key(SDL_KEYUP, SDLK_SPACE));
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Input::Apply(Frame());
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    Input::Reset();

    EXPECT_FALSE(input.TakeFullscreenToggle());
    input.Handle(Key(SDL_KEYDOWN, SDLK_F11));
    // The toggle is a flag set while handling the event and cleared by reading it. It needs no
    // TakeFrame in between, and a second read gives false until F11 is pressed again.
    EXPECT_TRUE(input.TakeFullscreenToggle());
    EXPECT_FALSE(input.TakeFullscreenToggle());
}

TEST_F(SdlInputTest, TypedTextArrivesWithItsFrame) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "4", sizeof(e.text.text));
    input.Handle(e);
    SDL_strlcpy(e.text.text, "中", sizeof(e.text.text));
    input.Handle(e);
    // Text events of one frame are joined in the order they came, and taking the frame empties the
    // text.
    EXPECT_EQ(Frame().text, "4中");
    EXPECT_EQ(Frame().text, "");
}

TEST_F(SdlInputTest, WindowEventsBecomeNotices) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<AppNotice> expected;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    const Case cases[] = {
        {"focus lost and back",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {AppNotice::FocusLost, AppNotice::FocusGained}},
        {"minimised and restored",
         {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_MINIMIZED),
          Window(SDL_WINDOWEVENT_RESTORED)},
         {AppNotice::Paused, AppNotice::Resumed}},
        {"restored from maximised is no resume", {Window(SDL_WINDOWEVENT_RESTORED)}, {}},
        {"the app to the background and back",
         {background, foreground},
         {AppNotice::Paused, AppNotice::Resumed}},
        {"the window closed", {quit}, {AppNotice::Quit}},
        {"resizing", {Window(SDL_WINDOWEVENT_SIZE_CHANGED)}, {}},
    };
    for (const Case& c : cases) {
        // Each case needs its own SdlInput, since being minimised is remembered: a second minimise
        // gives no second Paused, and a restore gives Resumed only after a pause.
        SdlInput fresh;
        for (const SDL_Event& e : c.events) {
            fresh.Handle(e);
        }
        InputFrame frame;
        std::vector<AppNotice> got;
        fresh.TakeFrame(frame, got);
        EXPECT_EQ(got, c.expected) << c.what;
        // The list is deliberately not cleared: TakeFrame appends, so an unchanged size shows that
        // the second call added nothing.
        fresh.TakeFrame(frame, got);
        EXPECT_EQ(got.size(), c.expected.size()) << c.what << ": notices are handed over once";
    }
    // A size change is no notice but a flag of its own, cleared when read.
    input.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_TRUE(input.TakeSizeChanged());
    EXPECT_FALSE(input.TakeSizeChanged());
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    input.Handle(reset);
    EXPECT_TRUE(input.TakeTexturesLost());
}

TEST_F(SdlInputTest, LosingFocusCancelsTouchesAndLetsGoOfKeys) {
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    input.Handle(Key(SDL_KEYDOWN, SDLK_a));
    // This frame uses up the Began phases, so the focus loss meets touches and a key that are
    // already held.
    Frame();
    // The releases would go to another window.
    input.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    InputFrame f = Frame();
    EXPECT_EQ(Phases(f), (std::vector<TouchPhase>{TouchPhase::Canceled, TouchPhase::Canceled}));
    EXPECT_FALSE(f.heldKeys.test(static_cast<size_t>(KeyCode::A)));
    // Checked before the next Frame(), which clears the notices.
    EXPECT_EQ(notices, std::vector<AppNotice>{AppNotice::FocusLost});
    EXPECT_EQ(Frame().touchCount, 0);

    // A late release of the cancelled mouse press does nothing; a new press is a new touch.
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    // The old release must not end this new press, which comes in the same frame and has to show
    // as Began.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 200, 200));
    EXPECT_EQ(Phases(Frame()), std::vector<TouchPhase>{TouchPhase::Began});
}

} // namespace
} // namespace tovi

// UI: canvas scaling, anchored rectangles, hit testing and the controls driven by a headless
// pointer.
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Toggle.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using namespace tovi::ui;

// A root canvas and a helper that places a control by its centre and size in reference units
// (1920 x 1080, origin at the centre).
class UITest : public ::testing::Test {
protected:
    explicit UITest(int width = 1920, int height = 1080) : app(120, width, height) {
        canvasObject.AddComponent<Canvas>();
    }

    // Without a parent the control goes on the root canvas. SetCentered takes the size before the
    // centre, the reverse of the order here. The Image gives the control a surface for the pointer
    // to hit, so a test needs no further graphic.
    SceneObject& Place(const std::string& name, Vector2 centre, Vector2 size, SceneObject* parent = nullptr) {
        SceneObject& object = SceneObject::Create(name, parent != nullptr ? parent : &canvasObject);
        object.AddComponent<RectTransform>().SetCentered(size, centre);
        object.AddComponent<ui::Image>();
        return object;
    }

    // Pixel of a reference point (origin at the canvas centre) at 1920 x 1080.
    static Vector2 Pixel(Vector2 reference) { return {reference.x + 960, reference.y + 540}; }

    // Takes pixels, not reference units. The press arrives in the first frame and the release in
    // the second, so both have been handled when this returns.
    void Tap(Vector2 pixel) {
        app.backend().Tap(pixel);
        app.RunFrames(2);
    }

    // Members are built in the order they are declared: the app has to come first, because the
    // canvas object is created while its own initializer runs, before the constructor's body adds
    // the Canvas.
    HeadlessApp app;
    SceneObject& canvasObject = SceneObject::Create("Canvas");
};

TEST(CanvasScale, FollowsWidthHeightOrABlendOfBoth) {
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    // A match of 0 takes the width's ratio to 1920, and 1 takes the height's to 1080. At 1440 x
    // 1080 these are 0.75 and 1; a plain average of them would be 0.875, which the tolerance below
    // tells apart from 0.866.
    const Case cases[] = {
        {1920, 1080, 0, 1}, {3840, 2160, 0.5f, 2},          {1440, 1080, 0, 0.75f},
        {1440, 1080, 1, 1}, {1440, 1080, 0.5f, 0.8660254f}, // the geometric mean of 0.75 and 1
    };
    for (const Case& c : cases) {
        HeadlessApp app(120, c.width, c.height);
        Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f)
            << c.width << "x" << c.height << " match " << c.match;
    }
}

TEST_F(UITest, AnchorsPivotsAndScalesPlaceRectangles) {
    SceneObject& bar = SceneObject::Create("Bar", &canvasObject);
    RectTransform& rect = bar.AddComponent<RectTransform>();
    // Anchored to the top edge, stretched across, 100 high, pivot at its top.
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {-200, 100};
    rect.SetAnchoredPosition({0, -20});
    // Across, the anchors span the canvas and sizeDelta adds to that span: 1920 - 200 = 1720.
    // Upwards the anchors meet, so sizeDelta is the height itself.
    const UILayout layout = rect.layout();
    EXPECT_FLOAT_EQ(layout.rect.width, 1720);
    EXPECT_FLOAT_EQ(layout.rect.height, 100);
    // The rectangle runs from 960 - 860 = 100 to 1820 across. Its top is 20 below the canvas's
    // top, at 1060, and its bottom is at 960. The four points lie just inside or just outside
    // these edges.
    EXPECT_TRUE(layout.Contains({101, 1059}));
    EXPECT_FALSE(layout.Contains({99, 1059}));
    EXPECT_FALSE(layout.Contains({960, 1065}));
    EXPECT_TRUE(layout.Contains({960, 961}));

    bar.SetLocalScale({0.5f, 1, 1}); // about the pivot, at the top centre
    // The layout above is a value taken before the scaling, so the rectangle is asked again. Half
    // of 1720 is 860, which puts the left edge at 960 - 430 = 530: pixel 101 is now outside and
    // 531 inside.
    EXPECT_FALSE(bar.GetComponent<RectTransform>()->ContainsScreenPoint({101, 1059}));
    EXPECT_TRUE(bar.GetComponent<RectTransform>()->ContainsScreenPoint({960 - 429, 1059}));
}

TEST_F(UITest, ATapClicksTheButtonUnderItAndOnlyThatOne) {
    int start = 0;
    int options = 0;
    Place("Start", {0, 0}, {300, 100}).AddComponent<Button>().onClick.AddListener([&] { ++start; });
    Place("Options", {0, -200}, {300, 100}).AddComponent<Button>().onClick.AddListener([&] { ++options; });
    app.RunFrames(1);
    // Start covers -50 to 50 in height and Options -250 to -150, so the third tap, at -120, falls
    // in the gap and must count for neither.
    Tap(Pixel({100, 30}));
    Tap(Pixel({0, -230}));
    Tap(Pixel({0, -120})); // between the two
    EXPECT_EQ(start, 1);
    EXPECT_EQ(options, 1);
}

TEST_F(UITest, TheTopmostElementTakesThePress) {
    int below = 0;
    Place("Below", {0, 0}, {400, 400}).AddComponent<Button>().onClick.AddListener([&] { ++below; });
    SceneObject& cover = Place("Cover", {0, 0}, {200, 200}); // later sibling: drawn on top, no control
    Tap(Pixel({0, 0}));
    // The cover has nothing to click, yet it still takes the press: a press is not handed on to a
    // sibling that lies beneath.
    EXPECT_EQ(below, 0);
    EXPECT_EQ(app.engine().ui().Raycast(Pixel({0, 0})), &cover);

    // The image stays in place, but hit testing now passes through it to the button.
    cover.GetComponent<ui::Image>()->raycastTarget = false;
    Tap(Pixel({0, 0}));
    EXPECT_EQ(below, 1);

    // A canvas of higher order is above, even when it came first.
    SceneObject& overlay = SceneObject::Create("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 5;
    Place("Blocker", {0, 0}, {100, 100}, &overlay);
    Tap(Pixel({0, 0}));
    // The count is still the 1 from the tap before, so the blocker on the upper canvas kept this
    // press from the button.
    EXPECT_EQ(below, 1);
}

TEST_F(UITest, AClickNeedsTheReleaseOverThePressedControlThatIsStillInteractable) {
    int clicks = 0;
    SceneObject& object = Place("Start", {0, 0}, {200, 100});
    Button& button = object.AddComponent<Button>();
    button.onClick.AddListener([&] { ++clicks; });

    // The press and the release are queued by hand because they have to land on different points.
    // Both use touch 0, which makes them one gesture, and 400 is well past the button's right edge
    // at 100.
    InputFrame press;
    press.AddTouch({0, TouchPhase::Began, Pixel({0, 0}), {}});
    InputFrame slideOff;
    slideOff.AddTouch({0, TouchPhase::Ended, Pixel({400, 0}), {}});
    app.backend().QueueInput(press);
    app.backend().QueueInput(slideOff);
    app.RunFrames(2);
    EXPECT_EQ(clicks, 0);

    // Three things can block a click: the control's own flag, a CanvasGroup and an inactive
    // object. Each is undone before the next is tried, so every tap is stopped by one cause alone,
    // and the last tap shows that none of them lingers.
    button.interactable = false;
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 0);
    button.interactable = true;
    object.AddComponent<CanvasGroup>().interactable = false;
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 0);
    object.GetComponent<CanvasGroup>()->interactable = true;
    object.SetActive(false);
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 0);
    object.SetActive(true);
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, ATapOnATextInsideAButtonClicksTheButton) {
    int clicks = 0;
    SceneObject& object = Place("Start", {0, 0}, {200, 100});
    object.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    SceneObject& label = SceneObject::Create("Label", &object);
    // The label covers the whole button, so the tap lands on the text. The click still has to
    // reach the Button, which sits on the label's parent; a cover that is only a sibling would
    // stop it.
    label.AddComponent<RectTransform>().StretchToParent();
    label.AddComponent<Text>().text = "Start";
    Tap(Pixel({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, ATapTicksAToggle) {
    SceneObject& object = Place("AutoPlay", {0, 0}, {80, 80});
    Toggle& toggle = object.AddComponent<Toggle>();
    // The mark lies over the middle of the toggle as its child, so the second tap, made while the
    // mark is showing, must still reach the toggle.
    SceneObject& mark = Place("Checkmark", {0, 0}, {60, 60}, &object);
    toggle.graphic = mark.GetComponent<ui::Image>();
    // Starts from off, whatever the default is, without reporting a change.
    toggle.SetIsOnWithoutNotify(false);
    std::vector<bool> changes;
    toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Tap(Pixel({0, 0}));
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.GetComponent<ui::Image>()->enabled());
    Tap(Pixel({0, 0}));
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(mark.GetComponent<ui::Image>()->enabled());
    // One report for each tap, each carrying the new state.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(UITest, ATapFocusesAnInputFieldThatThenTakesTypedText) {
    SceneObject& object = Place("PlayerName", {0, 0}, {400, 80});
    InputField& field = object.AddComponent<InputField>();
    SceneObject& shown = SceneObject::Create("Text", &object);
    field.textComponent = shown.AddComponent<Text>();
    field.characterLimit = 5;
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });

    InputField* seen = nullptr;
    // The backend is tapped directly, not through Tap, so that the focus can be looked at after
    // the press and before the release.
    app.backend().Tap(Pixel({0, 0}));
    app.RunFrames(1);
    seen = app.engine().ui().focused();
    EXPECT_EQ(seen, &field); // focused on the press
    app.RunFrames(1);

    InputFrame typing;
    typing.text = "Tovi\xE4\xB8\xADXYZ"; // a CJK letter counts as one character
    // Each queued input is used up by one frame, so the typing, the Backspace and the Return can
    // be checked one at a time below.
    app.backend().QueueInput(typing);
    InputFrame erase;
    erase.SetKey(KeyCode::Backspace, true);
    app.backend().QueueInput(erase);
    InputFrame enter;
    enter.SetKey(KeyCode::Return, true);
    app.backend().QueueInput(enter);
    app.RunFrames(1);
    // Five characters but seven bytes: the limit cuts off XYZ, not part of the three-byte letter.
    // The Backspace after it removes that letter whole.
    EXPECT_EQ(field.text(), "Tovi\xE4\xB8\xAD");
    app.RunFrames(1);
    EXPECT_EQ(field.text(), "Tovi");
    EXPECT_EQ(shown.GetComponent<Text>()->text, "Tovi");
    app.RunFrames(1);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Tovi"});

    Tap(Pixel({0, 0}));
    EXPECT_TRUE(field.isFocused());
    Tap(Pixel({700, 400})); // a press elsewhere ends the edit
    EXPECT_FALSE(field.isFocused());
    // The text was not changed this time, yet the end of the edit is reported again.
    EXPECT_EQ(ended.size(), 2u);
}

// Keys that come between two frames each count, in the order they came, and a held key's
// repeats count too: four Backspaces 12 ms apart delete four characters, not one.
TEST_F(UITest, EveryKeyBetweenTwoFramesEditsTheField) {
    SceneObject& object = Place("PlayerName", {0, 0}, {400, 80});
    InputField& field = object.AddComponent<InputField>();
    field.SetText("Player");
    field.ActivateInputField();
    InputFrame frame;
    frame.text = "s!";
    double time = 1;
    // Each event comes 12 ms after the one before. For a Text event the key is no key: it picks
    // the byte of the frame's text that the event stands for, None for the first and any other for
    // the second.
    const auto add = [&](InputEvent::Kind kind, KeyCode key, TouchPhase phase, bool repeat = false) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.phase = phase;
        e.repeat = repeat;
        e.time = time += 0.012;
        if (kind == InputEvent::Kind::Text) {
            e.textBegin = key == KeyCode::None ? 0 : 1;
            e.textLength = 1;
        }
        frame.events.push_back(e);
    };
    // End puts the caret behind the last letter with nothing selected, so that each Backspace
    // takes a single character.
    add(InputEvent::Kind::Key, KeyCode::End, TouchPhase::Began);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Began);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Ended);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Began);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Began, true);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Began, true);
    add(InputEvent::Kind::Key, KeyCode::Backspace, TouchPhase::Ended);
    add(InputEvent::Kind::Text, KeyCode::None, TouchPhase::Began); // "s"
    add(InputEvent::Kind::Key, KeyCode::Return, TouchPhase::Began);
    add(InputEvent::Kind::Text, KeyCode::A, TouchPhase::Began); // "!", after the edit ended
    app.backend().QueueInput(std::move(frame));
    app.RunFrames(1);
    // Two presses and two repeats count as four Backspaces, while the releases delete nothing:
    // "Player" becomes "Pl", and "s" makes it "Pls". The "!" comes after Return and is dropped.
    EXPECT_EQ(field.text(), "Pls");
    EXPECT_FALSE(field.isFocused()) << "Return in the same frame still ends the edit";
}

TEST_F(UITest, NumberFieldsTakeOnlyANumber) {
    SceneObject& object = Place("Offset", {0, 0}, {400, 80});
    InputField& field = object.AddComponent<InputField>();
    field.contentType = ContentType::DecimalNumber;
    field.ActivateInputField();
    InputFrame typing;
    // Characters are judged one by one, and a refused one does not stop the rest. The "a", the
    // second point and the minus that is not in front are left out, which gives -12.53.
    typing.text = "-1a2.5.-3";
    app.backend().QueueInput(typing);
    app.RunFrames(1);
    EXPECT_EQ(field.text(), "-12.53");
}

TEST_F(UITest, ATapOnAFieldSelectsItsTextSoTypingReplacesItAndTheKeysEditAtTheCaret) {
    SceneObject& object = Place("NoteSize", {0, 0}, {400, 80});
    InputField& field = object.AddComponent<InputField>();
    field.contentType = ContentType::DecimalNumber;
    field.SetText("0.055");
    // Sends the keys and the text in one frame; the keys act first, so Home moves the caret before
    // the text goes in. The empty frame that follows lets the keys go, so the same key sent again
    // is a new press.
    const auto frame = [&](std::initializer_list<KeyCode> keys, std::string text = {}) {
        InputFrame down;
        for (const KeyCode key : keys) {
            down.SetKey(key, true);
        }
        down.text = std::move(text);
        app.backend().QueueInput(std::move(down));
        app.backend().QueueInput(InputFrame{});
        app.RunFrames(2);
    };
    Tap(Pixel({0, 0}));
    ASSERT_TRUE(field.isFocused());
    frame({}, "0.08");
    EXPECT_EQ(field.text(), "0.08") << "typing replaces the text a tap selected, it does not append";

    // A sign goes in first and only there; nothing goes in before it; a second point is refused.
    frame({KeyCode::Home}, "-");
    EXPECT_EQ(field.text(), "-0.08");
    // Home puts the caret in front of the minus sign, where a digit is refused.
    frame({KeyCode::Home}, "5");
    EXPECT_EQ(field.text(), "-0.08");
    // The point is refused because there is one already, but the 1 after it goes in.
    frame({KeyCode::End}, ".1");
    EXPECT_EQ(field.text(), "-0.081");
    // Two steps left from the end of "-0.081" put the caret between the 0 and the 8, so Delete
    // takes the 8.
    frame({KeyCode::LeftArrow});
    frame({KeyCode::LeftArrow});
    frame({KeyCode::Delete});
    EXPECT_EQ(field.text(), "-0.01");
    // Control and A select the whole text, so the 2 replaces it.
    frame({KeyCode::LeftControl, KeyCode::A});
    frame({}, "2");
    EXPECT_EQ(field.text(), "2");

    // Focus gained again selects again.
    Tap(Pixel({700, 400}));
    Tap(Pixel({0, 0}));
    frame({KeyCode::Backspace});
    EXPECT_EQ(field.text(), "");
}

TEST_F(UITest, ADropdownOpensOnATapAndATapOnARowSelectsIt) {
    SceneObject& object = Place("ChooseLevel", {0, 300}, {600, 80});
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    SceneObject& caption = SceneObject::Create("Label", &object);
    dropdown.captionText = caption.AddComponent<Text>();
    dropdown.AddOptions(std::vector<std::string>{"Song.A.B.7", "Other.12", "Third"});
    // Adding options to an empty list shows the first one at once, before anything is picked.
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Song.A.B.7");
    std::vector<int> picked;
    dropdown.onValueChanged.AddListener([&](int value) { picked.push_back(value); });

    Tap(Pixel({0, 300}));
    // The list is still open after the release, so the tap that opens it does not close it as
    // well.
    EXPECT_TRUE(dropdown.isExpanded());
    // Rows hang below the control, 80 high each: row 2 spans -280 ... -200 from its centre.
    Tap(Pixel({0, 300 - 40 - 80 * 2 - 40}));
    // The control's lower edge is at 300 - 40 = 260. Row 2 therefore covers 100 down to 20, and
    // the tap at 60 hits its middle.
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Third");

    Tap(Pixel({0, 300}));
    Tap(Pixel({800, -500})); // outside: closes, keeps the value
    EXPECT_FALSE(dropdown.isExpanded());
    // Only the pick of the row was reported; closing the list from outside adds nothing.
    EXPECT_EQ(picked, std::vector<int>{2});
    dropdown.ClearOptions();
    EXPECT_EQ(caption.GetComponent<Text>()->text, "");
}

TEST_F(UITest, ASliderFollowsThePointerAcrossIt) {
    // The slider reaches from -500 to 500 for values 0 to 10, so 100 units of width make one step.
    SceneObject& object = Place("Volume", {0, 0}, {1000, 40});
    Slider& slider = object.AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    InputFrame press;
    press.AddTouch({0, TouchPhase::Began, Pixel({-250, 0}), {}});
    // At 420 the pointer is 920 from the left edge, which is 9.2 and rounds to 9.
    InputFrame drag;
    drag.AddTouch({0, TouchPhase::Moved, Pixel({420, 5}), {}});
    // 900 is beyond the right edge. The held pointer still drives the slider, and the value stops
    // at its maximum.
    InputFrame beyond;
    beyond.AddTouch({0, TouchPhase::Moved, Pixel({900, 5}), {}});
    app.backend().QueueInput(press);
    app.backend().QueueInput(drag);
    app.backend().QueueInput(beyond);
    app.RunFrames(1);
    EXPECT_EQ(slider.value(), 2); // 2.5 rounds to even
    app.RunFrames(1);
    EXPECT_EQ(slider.value(), 9);
    app.RunFrames(1);
    EXPECT_EQ(slider.value(), 10);
}

TEST_F(UITest, AScrollViewMovesItsContentWithTheDrag) {
    SceneObject& view = Place("LevelList", {0, 0}, {600, 600});
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    SceneObject& content = SceneObject::Create("Content", &view);
    scroll.content = content.AddComponent<RectTransform>();
    InputFrame press;
    press.AddTouch({0, TouchPhase::Began, Pixel({0, 0}), {}});
    InputFrame drag;
    drag.AddTouch({0, TouchPhase::Moved, Pixel({40, 120}), {}});
    app.backend().QueueInput(press);
    app.backend().QueueInput(drag);
    app.RunFrames(2);
    // The content follows the 120 upwards and none of the 40 sideways. No release was queued, so
    // this is its place while the finger is still down.
    EXPECT_EQ(scroll.content->anchoredPosition(), (Vector2{0, 120}));
}

class HalfSizeUITest : public UITest {
protected:
    // The screen size can only be given at construction, so another size needs a fixture of its
    // own.
    HalfSizeUITest() : UITest(960, 540) {}
};

TEST_F(HalfSizeUITest, HitTestingScalesWithTheCanvas) {
    int clicks = 0;
    Place("Start", {400, 0}, {200, 100}).AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    // Pixel assumes full size, so the pixels are written out here: 480 + 400 * 0.5 = 680. The
    // button covers 630 to 730 across. If the scale were ignored it would be centred on 880, so
    // the first tap would miss and the second would hit.
    Tap({480 + 200, 270}); // reference (400, 0) is pixel (680, 270) at half size
    Tap({480 + 400, 270}); // reference (800, 0): outside
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace tovi

// Drawing into the software renderer: the synthetic scene as a golden picture and by single
// pixels (sorting, fills, opacity, sprite rectangles), batching by texture, the texture cache,
// and what is left out (inactive, disabled, destroyed, off screen).
#include "GoldenImage.hpp"
#include "SyntheticScene.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/draw/ScreenEffects.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/sdl/MessageOverlay.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tovi {
namespace {

using testing::BuildSyntheticScene;

// The screen size of the fixture. WorldPixel and CanvasPixel have its centre (480, 270) and its
// scale written into them, and many tests name pixels directly, so changing either constant means
// changing those numbers too.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(const Image& image, int x, int y) {
    // Rows follow each other from the top with four bytes a pixel, and the fourth byte is not
    // returned. At width 960 the pixel (1, 2) starts at (2 * 960 + 1) * 4 = 7684. There is no
    // bounds check, so x and y must lie within the image.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

// The SDL pixel of a world point at 960 x 540: 54 pixels per unit about the centre.
Rgb WorldPixel(const Image& image, float x, float y) {
    // World y grows upwards and pixel rows grow downwards, hence the subtraction: (-6.5, 2.5)
    // becomes 480 - 351 = 129 and 270 - 135 = 135.
    return PixelAt(image, static_cast<int>(480 + 54 * x), static_cast<int>(270 - 54 * y));
}

// The SDL pixel of a canvas point (reference units about the centre) at half the reference size.
Rgb CanvasPixel(const Image& image, float x, float y) {
    // The cast drops the fraction: (-190, 165) becomes 385 and 187.5, which is row 187.
    return PixelAt(image, static_cast<int>(480 + x / 2), static_cast<int>(270 - y / 2));
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 6) {
    // Each channel has to be within the tolerance by itself; a large error in one is not evened
    // out by the others.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") instead of (" << expected.r
           << ", " << expected.g << ", " << expected.b << ")";
}

Rgb Bytes(Color c) {
    // Rounds to the nearest byte instead of cutting off: 0.85 * 255 = 216.75 becomes 217.
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// Gives each test a fresh app and an offscreen renderer of the same size. The app is declared
// first, so it is built before the renderer and outlives it. The tests count 120 frames as one
// second.
class Drawing : public ::testing::Test {
protected:
    // Draws the state as it stands and does not advance the app, so tests run their frames
    // beforehand. Without a message the overlay pointer is null.
    Image Render(const MessageOverlay* message = nullptr) {
        shots.Render(app.engine(), message);
        return shots.Capture();
    }

    HeadlessApp app{120, kWidth, kHeight};
    ScreenshotRenderer shots{kWidth, kHeight};
};

TEST_F(Drawing, SyntheticSceneMatchesItsGoldenPicture) {
    BuildSyntheticScene();
    app.RunFrames(1);
    EXPECT_TRUE(testing::MatchesGolden(Render(), "synthetic"));
}

TEST_F(Drawing, SpritesFollowLayerThenOrderThenHierarchy) {
    BuildSyntheticScene();
    app.RunFrames(1);
    const Image shot = Render();
    const Rgb red = Bytes({0.95f, 0.15f, 0.15f, 1});
    const Rgb green = Bytes({0.2f, 0.85f, 0.3f, 1});
    const Rgb blue = Bytes({0.15f, 0.35f, 0.95f, 1});
    const Rgb yellow = Bytes({1, 0.9f, 0.1f, 1});
    struct Probe {
        const char* where;
        float x, y;
        Rgb expected;
    };
    // Points where sprites overlap show which one is on top. The points where red and blue lie
    // alone show that both are drawn at all, so green over them is a matter of order and not of a
    // missing sprite.
    const Probe probes[] = {
        {"red alone", -6.5f, 2.5f, red},
        {"red under green (order 0 < 2)", -5.6f, 1.8f, green},
        {"blue (order 1, made first) under green", -4.6f, 0.75f, green},
        {"blue alone", -3.9f, 0.3f, blue},
        {"yellow on layer 1 over order 2", -4.8f, 1.1f, yellow},
        {"top half of the two-colour picture", 6, 3, {255, 0, 255}},
        {"background", 0, 4, Bytes(testing::kBackground)},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(WorldPixel(shot, p.x, p.y), p.expected)) << p.where;
    }
}

TEST_F(Drawing, FillsAndGroupOpacityShowInTheCanvas) {
    BuildSyntheticScene();
    app.RunFrames(1);
    const Image shot = Render();
    const Rgb background = Bytes(testing::kBackground);
    const Rgb orange = Bytes({1, 0.55f, 0.1f, 1});
    // White at half opacity over the background.
    const Rgb halfWhite{(255 + background.r) / 2, (255 + background.g) / 2, (255 + background.b) / 2};
    struct Probe {
        const char* where;
        int x, y;
        Rgb expected;
    };
    // These are screen pixels, mostly written as a centre plus an offset. The radial fill is
    // centred on (130, 420), and 420 - 25 lies above the centre because rows grow downwards. It
    // covers 108 degrees, 30 % of the circle, so 45 and 90 degrees are orange while 135 and 270
    // show the background.
    const Probe probes[] = {
        {"progress bar inside its 40 %", 100, 2, {255, 255, 255}},
        {"progress bar past its 40 %", 600, 2, background},
        {"radial fill, 45 degrees clockwise from the top", 130 + 25, 420 - 25, orange},
        {"radial fill, 90 degrees", 130 + 30, 420, orange},
        {"radial fill, 135 degrees (past 108)", 130 + 25, 420 + 25, background},
        {"radial fill, 270 degrees", 130 - 30, 420, background},
        {"group at half opacity", 480 + 280 - 70, 270 + 125 + 40, halfWhite},
        {"button face", 480 - 85, 270 + 150 + 22, Bytes({0.2f, 0.5f, 0.9f, 1})},
    };
    for (const Probe& p : probes) {
        // The tolerance of 8 instead of 6 leaves some room for rounding where colours are blended.
        EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.expected, 8)) << p.where;
    }
}

TEST(ShortMessage, ABriefOneStaysTwoSecondsAProblemFourOrUntilTheNextPress) {
    struct Case {
        const char* what;
        MessageTime time;
        // A press at this time (none when negative); the message came at 0.5.
        double pressAt;
        // Opacity at each time: 1 shown, 0 gone, 0.5 fading (strictly between).
        std::vector<std::pair<double, double>> seen;
    };
    const Case cases[] = {
        {"brief", MessageTime::Brief, -1, {{0.4, 0}, {1.0, 1}, {2.4, 0.5}, {2.5, 0}}},
        {"problem", MessageTime::UntilRead, -1, {{1.0, 1}, {2.5, 1}, {4.4, 0.5}, {4.5, 0}}},
        // The press that brought the message does not take it away.
        {"problem, pressed at once", MessageTime::UntilRead, 0.6, {{2.5, 1}, {4.5, 0}}},
        {"problem, pressed later", MessageTime::UntilRead, 1.5, {{1.4, 1}, {1.6, 0.5}, {1.75, 0}}},
    };
    for (const Case& c : cases) {
        MessageOverlay message;
        message.Show("Chart read error : Note count error", 0.5, c.time);
        if (c.pressAt >= 0) {
            message.OnPress(c.pressAt);
        }
        for (const auto& [at, opacity] : c.seen) {
            const float shown = message.OpacityAt(at);
            if (opacity == 0.5) {
                EXPECT_TRUE(shown > 0 && shown < 1) << c.what << " at " << at << ": " << shown;
            } else {
                EXPECT_FLOAT_EQ(shown, static_cast<float>(opacity)) << c.what << " at " << at;
            }
        }
    }
}

TEST_F(Drawing, AShortMessageIsDrawnOverEveryCanvasAndGoesAway) {
    SceneObject::Create("Main Camera").AddComponent<Camera>().backgroundColor = testing::kBackground;
    // A canvas in front of everything else, filled with red where the message shows.
    SceneObject& front = SceneObject::Create("Front");
    front.AddComponent<ui::Canvas>().sortingOrder = 1000;
    SceneObject& cover = testing::AddUI("Cover", front, {1920, 1080}, {0, 0});
    cover.AddComponent<ui::Image>().color = {1, 0, 0, 1};
    app.RunFrames(60);
    MessageOverlay message;
    message.Show("Music file not found 找不到音乐", Time::realtimeSinceStartup(), MessageTime::UntilRead);
    // Inside the box, below its line of text.
    const Rgb box = PixelAt(Render(&message), 480, 540 - 68);
    EXPECT_LT(box.r, 100) << "the message's box hides the canvas in front of everything else";
    cover.SetActive(false);
    message.Show("Music file not found 找不到音乐", Time::realtimeSinceStartup());
    EXPECT_TRUE(testing::MatchesGolden(Render(&message), "message"));
    app.RunFrames(300);
    const Image gone = Render(&message);
    EXPECT_TRUE(Near(PixelAt(gone, 480, 540 - 80), Bytes(testing::kBackground)));
}

TEST_F(Drawing, SpritesOfOnePictureMakeOneBatchAndSmallPicturesShareAnAtlasPage) {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    const auto a = Sprite::FromImage(testing::SolidImage(4, 4, 255, 0, 0));
    const auto b = Sprite::FromImage(testing::SolidImage(4, 4, 0, 0, 255));
    // Larger than an atlas page takes: a texture of its own.
    const auto large = Sprite::FromImage(testing::SolidImage(600, 10, 0, 255, 0));
    for (int i = 0; i < 100; ++i) {
        testing::AddSprite("A", a, {1, 1, 1, 1},
                           {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 0}, 10);
    }
    app.RunFrames(1);
    ScreenshotRenderer software(kWidth, kHeight, true);
    ASSERT_TRUE(shots.gl());
    for (ScreenshotRenderer* renderer : {&shots, &software}) {
        SceneRenderer& scene = renderer->scene();
        scene.Build(app.engine(), kWidth, kHeight);
        EXPECT_EQ(scene.drawList().batches().size(), 1u);
        EXPECT_EQ(scene.drawList().quadCount(), 100);
    }

    // Interleaved by sorting order, the two pictures alternate: in one atlas page they stay one
    // batch; with a texture each (the software renderer), one batch per run.
    for (int i = 0; i < 3; ++i) {
        testing::AddSprite("B", b, {1, 1, 1, 1}, {0, 0, 0}, 1, 0, i + 1);
        testing::AddSprite("A2", a, {1, 1, 1, 1}, {0, 0, 0}, 1, 0, i + 1);
    }
    testing::AddSprite("Large", large, {1, 1, 1, 1}, {0, 0, 0}, 1, 0, 2);
    app.RunFrames(1);
    shots.scene().Build(app.engine(), kWidth, kHeight);
    // 100 A, B, A2, B (order 2), then Large, then A2, B, A2 (orders 2 and 3) back in the page.
    EXPECT_EQ(shots.scene().drawList().batches().size(), 3u);
    EXPECT_EQ(shots.scene().textures().size(), 3);
    EXPECT_EQ(shots.scene().textures().pageCount(), 1);
    software.scene().Build(app.engine(), kWidth, kHeight);
    // 100 A at order 0, then B, A2 at orders 1, 2 (with Large), 3.
    EXPECT_EQ(software.scene().drawList().batches().size(), 8u);
}

TEST_F(Drawing, OpaqueQuadsAreDrawnWithoutBlendingAndPlainShapesWithoutTheirTexture) {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    auto holed = std::make_shared<Image>(*testing::SolidImage(4, 4, 0, 255, 0));
    holed->pixels[3] = 254;
    const auto red = testing::SolidImage(4, 4, 255, 0, 0);
    const auto white = testing::SolidImage(4, 4, 255, 255, 255);
    struct Case {
        const char* what;
        std::shared_ptr<const Image> picture;
        float alpha;
        bool opaque;
        bool plain;
    };
    const Case cases[] = {
        {"an opaque picture", red, 1, true, false},
        {"an opaque picture at 99 %", red, 0.99f, false, false},
        {"a picture with one texel not quite opaque", holed, 1, false, false},
        {"plain white", white, 1, true, true},
        {"plain white at half", white, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SpriteRenderer& sprite =
            testing::AddSprite("Sprite", Sprite::FromImage(c.picture), {1, 1, 1, c.alpha}, {0, 0, 0}, 1);
        app.RunFrames(1);
        SceneRenderer& scene = shots.scene();
        scene.Build(app.engine(), kWidth, kHeight);
        ASSERT_EQ(scene.drawList().batches().size(), 1u) << c.what;
        EXPECT_EQ(scene.drawList().batches()[0].opaque, c.opaque) << c.what;
        EXPECT_EQ(scene.drawList().batches()[0].plain, c.plain) << c.what;
        Destroy(sprite.object());
    }
}

TEST_F(Drawing, HiddenDisabledDestroyedAndOffScreenSpritesAreLeftOut) {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    const auto square = Sprite::FromImage(testing::SolidImage(100, 100, 255, 255, 255));
    testing::AddSprite("Shown", square, {1, 1, 1, 1}, {0, 0, 0}, 1);
    testing::AddSprite("Inactive", square, {1, 1, 1, 1}, {1, 0, 0}, 1).object().SetActive(false);
    SceneObject& parent = SceneObject::Create("Hidden parent");
    parent.SetActive(false);
    SceneObject& child = SceneObject::Create("Child", &parent);
    child.AddComponent<SpriteRenderer>().sprite = square;
    testing::AddSprite("Disabled", square, {1, 1, 1, 1}, {2, 0, 0}, 1).SetEnabled(false);
    testing::AddSprite("Transparent", square, {1, 1, 1, 0}, {3, 0, 0}, 1);
    // Faint enough to round to no alpha at all.
    testing::AddSprite("Faint", square, {1, 1, 1, 0.001f}, {3, 1, 0}, 1);
    // Where judged notes wait: far out of sight.
    testing::AddSprite("Far away", square, {1, 1, 1, 1}, {100000, 0, 0}, 1);
    SpriteRenderer& judged = testing::AddSprite("Judged", square, {1, 1, 1, 1}, {-2, 0, 0}, 1);
    app.RunFrames(1);
    Destroy(judged.object());
    SceneRenderer& scene = shots.scene();
    scene.Build(app.engine(), kWidth, kHeight);
    EXPECT_EQ(scene.drawList().quadCount(), 1);
}

TEST_F(Drawing, ABlackDimOverTheWholeScreenDarkensWhatIsUnderItInsteadOfBeingFilled) {
    SceneObject::Create("Main Camera").AddComponent<Camera>().backgroundColor = testing::kBackground;
    const auto square = Sprite::FromImage(testing::SolidImage(100, 100, 255, 255, 255));
    // Over the dims: a red square of the world.
    testing::AddSprite("Red", square, {0.95f, 0.15f, 0.15f, 1}, {-4, 0, 0}, 1.5f);
    SceneObject& back = SceneObject::Create("Backdrop");
    back.AddComponent<ui::Canvas>().behindWorld = true;
    // Under them: a white square of the backdrop.
    testing::AddUI("White", back, {200, 200}, {400, 0}).AddComponent<ui::Image>();
    const auto dim = [&](const char* name, SceneObject& canvas, Vector2 size, float alpha) {
        ui::Image& image = testing::AddUI(name, canvas, size, {0, 0}).AddComponent<ui::Image>();
        image.color = {0, 0, 0, alpha};
    };
    // Two dims over the whole screen (and beyond it), one over part of it.
    dim("Dim", back, {4000, 3000}, 0.5f);
    dim("Dim again", back, {1920, 1080}, 0.25f);
    dim("Partial dim", back, {400, 1080}, 0.5f);
    app.RunFrames(1);
    const Rgb background = Bytes(testing::kBackground);
    const auto darkened = [](Rgb c, double by) {
        const auto d = [by](int v) { return static_cast<int>(std::lround(v * by)); };
        return Rgb{d(c.r), d(c.g), d(c.b)};
    };
    struct Probe {
        const char* where;
        int x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {"background under both whole-screen dims", 100, 100, darkened(background, 0.5 * 0.75)},
        {"white square under them", 480 + 200, 270, darkened({255, 255, 255}, 0.5 * 0.75)},
        {"background under all three", 480, 100, darkened(background, 0.5 * 0.75 * 0.5)},
    };
    ScreenshotRenderer software(kWidth, kHeight, true);
    ASSERT_TRUE(shots.gl());
    for (ScreenshotRenderer* renderer : {&shots, &software}) {
        renderer->Render(app.engine());
        const Image shot = renderer->Capture();
        for (const Probe& p : probes) {
            EXPECT_TRUE(Near(PixelAt(shot, p.x, p.y), p.expected, 3)) << p.where;
        }
        EXPECT_TRUE(Near(WorldPixel(shot, -4, 0), Bytes({0.95f, 0.15f, 0.15f, 1}), 3))
            << "the world over them";
        // Red, white and the partial dim: the whole-screen dims are no quads of their own.
        EXPECT_EQ(renderer->scene().drawList().quadCount(), 3);
    }

    // Over the heads-up display (a later part of the frame, which an effect may come between),
    // a whole-screen dim is drawn as it is.
    SceneObject& front = SceneObject::Create("Display");
    front.AddComponent<ui::Canvas>();
    dim("Display dim", front, {1920, 1080}, 0.5f);
    app.RunFrames(1);
    const Image shot = Render();
    EXPECT_TRUE(Near(WorldPixel(shot, -4, 0), darkened(Bytes({0.95f, 0.15f, 0.15f, 1}), 0.5), 3));
    EXPECT_EQ(shots.scene().drawList().quadCount(), 4);
}

TEST_F(Drawing, LongSlantedQuadsAreCutIntoPiecesForTheSoftwareRasteriser) {
    ScreenshotRenderer software(kWidth, kHeight, true);
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    // A judgement line across the whole screen, turned 30 degrees.
    SpriteRenderer& line = testing::AddSprite(
        "Line", Sprite::FromImage(testing::SolidImage(1, 1, 255, 255, 255)), {1, 1, 1, 1}, {0, 0, 0}, 1);
    line.object().SetLocalScale({5393.2583f, 8.31f, 1});
    line.object().SetLocalRotation(30);
    // And a square, which stays whole.
    testing::AddSprite("Square", Sprite::FromImage(testing::SolidImage(100, 100, 255, 0, 0)), {1, 1, 1, 1},
                       {-6, 3, 0}, 1);
    app.RunFrames(1);
    software.Render(app.engine());
    const Image shot = software.Capture();
    EXPECT_GT(software.scene().drawList().quadCount(), 10);
    // The pieces still make one straight line: on it white, just beside it the background.
    for (const float x : {-7.0f, -3.0f, 0.0f, 2.5f, 7.0f}) {
        const float y = x * std::tan(30.0f * 3.14159265f / 180);
        EXPECT_TRUE(Near(WorldPixel(shot, x, y), {255, 255, 255})) << x;
        EXPECT_TRUE(Near(WorldPixel(shot, x, y + 0.15f), {0, 0, 0})) << x;
    }
    EXPECT_TRUE(Near(WorldPixel(shot, -6, 3), {255, 0, 0}));
}

TEST_F(Drawing, TexturesAreUploadedOnceAndFreedWhenTheirPictureIsGone) {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    SpriteRenderer& a = testing::AddSprite("A", Sprite::FromImage(testing::SolidImage(8, 8, 255, 0, 0)),
                                           {1, 1, 1, 1}, {0, 0, 0}, 1);
    SceneRenderer& scene = shots.scene();
    app.RunFrames(1);
    scene.Build(app.engine(), kWidth, kHeight);
    const TextureId first = scene.drawList().batches().at(0).texture;
    for (int i = 0; i < 10; ++i) {
        scene.Build(app.engine(), kWidth, kHeight);
    }
    EXPECT_EQ(scene.drawList().batches().at(0).texture, first);
    EXPECT_EQ(scene.textures().size(), 1);

    // A new picture: the old one's texture goes at the next sweep.
    a.sprite = Sprite::FromImage(testing::SolidImage(8, 8, 0, 255, 0));
    for (int i = 0; i < 61; ++i) {
        scene.Build(app.engine(), kWidth, kHeight);
    }
    EXPECT_EQ(scene.textures().size(), 1);
    scene.Submit();
    EXPECT_TRUE(Near(PixelAt(shots.Capture(), 480, 270), {0, 255, 0}));
}

TEST_F(Drawing, AnAnimatedPictureHasEveryFrameUploadedWithTheFirstAndSwitchesWithoutUploads) {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
    Animation animation;
    // Blue is 255 minus red, which gives three distinct frames: (255, 0, 0), (128, 0, 127) and (0,
    // 0, 255).
    for (const int red : {255, 128, 0}) {
        animation.frames.push_back(
            *testing::SolidImage(8, 8, static_cast<uint8_t>(red), 0, static_cast<uint8_t>(255 - red)));
        // Each frame needs its own delay at the same index.
        animation.delays.push_back(0.1f);
    }
    const std::shared_ptr<const SpriteFrames> frames = SpriteFrames::FromAnimation(std::move(animation));
    SpriteRenderer& picture = testing::AddSprite("Animated", frames->frames[0], {1, 1, 1, 0}, {0, 0, 0}, 10);
    // The sprite names only the current frame. This reference to the whole set is what lets the
    // renderer reach the other two before they are shown.
    picture.frames = frames;
    SceneRenderer& scene = shots.scene();
    app.RunFrames(1);
    // Not yet seen (transparent), its frames are made all the same.
    scene.Build(app.engine(), kWidth, kHeight);
    EXPECT_EQ(scene.drawList().quadCount(), 0);
    EXPECT_EQ(scene.textures().size(), 3);
    picture.color = {1, 1, 1, 1};
    picture.sprite = frames->frames[2];
    scene.Build(app.engine(), kWidth, kHeight);
    // Still three: switching to the last frame found its texture already made.
    EXPECT_EQ(scene.textures().size(), 3);
    scene.Submit();
    // Pure blue is the third frame, so the switch took effect and not just the change of opacity.
    EXPECT_TRUE(Near(PixelAt(shots.Capture(), 480, 270), {0, 0, 255}));
}

TEST_F(Drawing, DropDownListOpensOverTheCanvas) {
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    SceneObject& control = testing::AddUI("Choose", canvas, {400, 60}, {0, 200});
    control.AddComponent<ui::Image>().color = {0.3f, 0.3f, 0.3f, 1};
    SceneObject& label = SceneObject::Create("Label", &control);
    label.AddComponent<ui::RectTransform>().StretchToParent();
    auto& caption = label.AddComponent<ui::Text>();
    auto& dropdown = control.AddComponent<ui::Dropdown>();
    dropdown.captionText = &caption;
    dropdown.AddOptions(std::vector<std::string>{"Tutorial", "第二关 Second", "Third"});
    // Options count from zero, so 1 chooses the second one.
    dropdown.SetValue(1);
    app.RunFrames(1);
    // Opened after the frame has run, so the list has to appear in the very next render.
    dropdown.Show();
    const Image shot = Render();
    // Rows of the control's height below it; the chosen one is tinted.
    EXPECT_TRUE(Near(CanvasPixel(shot, -190, 200 - 35), {247, 247, 247}));
    // The control is 60 high about y = 200 and ends at 170, so the three rows span 170 to 110, 110
    // to 50 and 50 to -10. This point, y = 105, is in the second, chosen row. An x of -190 keeps
    // near the left edge, which is at -200.
    EXPECT_TRUE(Near(CanvasPixel(shot, -190, 200 - 95), {209, 224, 255}));
    // y = -15 lies just below the last row, so the list has to end after its three options.
    EXPECT_TRUE(Near(CanvasPixel(shot, -190, 200 - 215), {0, 0, 0}));
    EXPECT_TRUE(testing::MatchesGolden(shot, "dropdown"));
}

TEST_F(Drawing, TheFocusedInputFieldShowsABlinkingCaret) {
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    SceneObject& field = testing::AddUI("PlayerName", canvas, {400, 60}, {0, 0});
    field.AddComponent<ui::Image>();
    SceneObject& label = SceneObject::Create("Text", &field);
    label.AddComponent<ui::RectTransform>().StretchToParent();
    auto& text = label.AddComponent<ui::Text>();
    text.alignment = TextAnchor::MiddleLeft;
    text.color = {0, 0, 0, 1};
    auto& input = field.AddComponent<ui::InputField>();
    input.textComponent = &text;
    input.SetText("42");
    SceneRenderer& scene = shots.scene();
    app.RunFrames(1);
    scene.Build(app.engine(), kWidth, kHeight);
    const int unfocused = scene.drawList().quadCount();
    EXPECT_EQ(unfocused, 3); // the field and two digits

    // Focus selects the whole text: its shade, and the caret after it.
    input.ActivateInputField();
    app.RunFrames(1);
    scene.Build(app.engine(), kWidth, kHeight);
    EXPECT_EQ(scene.drawList().quadCount(), unfocused + 2);
    // Half a second on, half off.
    app.RunFrames(60);
    scene.Build(app.engine(), kWidth, kHeight);
    EXPECT_EQ(scene.drawList().quadCount(), unfocused + 1);
    // The caret stands where the keys put it: after the first of the five characters.
    input.SetText("0.055");
    input.ApplyKey({KeyCode::Home});
    input.ApplyKey({KeyCode::RightArrow});
    // Frames until the blinking caret shows, within its second.
    const auto whenCaretShows = [&](int quads) {
        for (int i = 0; i < 120 && scene.drawList().quadCount() != quads; ++i) {
            app.RunFrames(1);
            scene.Build(app.engine(), kWidth, kHeight);
        }
        return scene.drawList().quadCount();
    };
    ASSERT_EQ(whenCaretShows(1 + 5 + 1), 1 + 5 + 1);
    const auto left = [&](int quad) {
        return scene.drawList().vertices()[static_cast<size_t>(quad) * 4].position.x;
    };
    EXPECT_GT(left(6), left(1)) << "the caret is after the first character";
    EXPECT_LT(left(6), left(2) + 1) << "and before the second";
    // An empty field shows the caret where the text would begin.
    input.SetText("");
    EXPECT_EQ(whenCaretShows(2), 2);
}

// The fallback renderer runs no shaders: a frame with effects is drawn without them, said once.
TEST_F(Drawing, TheSoftwareRendererDrawsEffectsOutAndSaysSoOnce) {
    testing::BuildSyntheticScene();
    EffectProgram invert;
    invert.name = "/fx/invert.glsl";
    invert.source =
        "#version 100\nprecision mediump float;\nvarying vec2 uv;\nuniform sampler2D screenTexture;\n"
        "void main() { gl_FragColor = 1.0 - texture2D(screenTexture, uv); }\n";
    auto& effects = SceneObject::Create("Effects").AddComponent<ScreenEffects>();
    app.RunFrames(1);
    ScreenshotRenderer software(kWidth, kHeight, true);
    software.Render(app.engine());
    const Image plain = software.Capture();
    std::vector<std::string> warnings;
    const int id = Log::Subscribe([&warnings](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) {
            warnings.emplace_back(text);
        }
    });
    effects.effects.push_back({&invert, true, {}});
    for (int i = 0; i < 3; ++i) {
        software.Render(app.engine());
    }
    Log::Unsubscribe(id);
    EXPECT_EQ(software.Capture().pixels, plain.pixels);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("effects are left out"), std::string::npos) << warnings[0];
    // The GL renderer does run it.
    shots.Render(app.engine());
    EXPECT_GT(testing::Compare(shots.Capture(), plain, 24).share, 0.5);
}

TEST_F(Drawing, ScreenshotsWritePngsAndKeepTheScreenSize) {
    BuildSyntheticScene();
    app.RunFrames(1);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tovi-shot-test.png";
    RenderScreenshot(app.engine(), 480, 270, file);
    // The shot was rendered at 480 x 270 on purpose: the app's own screen size has to be unchanged
    // afterwards, or later layout would follow the size of the picture.
    EXPECT_EQ(Screen::width(), kWidth);
    const Image read = LoadPicture(file);
    EXPECT_EQ(read.width, 480);
    EXPECT_EQ(read.height, 270);
    std::filesystem::remove(file);
    EXPECT_THROW(RenderScreenshot(app.engine(), 480, 270, "/nonexistent-folder/shot.png"), FileError);
    // A width of zero is refused when the renderer is constructed, before there is anything to
    // draw into.
    EXPECT_THROW(ScreenshotRenderer(0, 10), std::invalid_argument);
    EXPECT_THROW(LoadPicture("/nonexistent-folder/shot.png"), FileError);
}

} // namespace
} // namespace tovi

namespace tovi {
namespace {

TEST_F(Drawing, RichTextIsMeasuredWithoutItsTagsAtItsOwnSizes) {
    TextPainter& painter = shots.scene().painter();
    // Measures without drawing, at a scale of 1. A width of 0 means no wrapping; any positive
    // width both sets the box and turns wrapping on.
    const auto measure = [&](std::string_view text, float size, bool rich, float width = 0) {
        TextBlock block;
        block.text = text;
        block.fontSize = size;
        block.richText = rich;
        block.box = {0, 0, width, 0};
        block.wrap = width > 0;
        return painter.Measure(block, 1);
    };
    const Vector2 plain = measure("+ New feature", 28, false);
    // Stops here if text measures nothing, since comparisons between zero sizes would pass without
    // proving anything.
    ASSERT_GT(plain.x, 0) << "a font is needed";
    const Vector2 marked = measure("<color=cyan>+</color> New feature", 28, true);
    EXPECT_NEAR(marked.x, plain.x, 1);
    EXPECT_FLOAT_EQ(marked.y, plain.y);
    // Without the flag the tags are text.
    EXPECT_GT(measure("<color=cyan>+</color> New feature", 28, false).x, plain.x + 100);
    // An unknown tag is text in rich text too.
    EXPECT_NEAR(measure("<i>x</i>", 28, true).x, measure("<i>x</i>", 28, false).x, 1);

    // A sized run measures as the same text at that size; a line is as tall as its largest size.
    const Vector2 large = measure("Hi", 56, false);
    EXPECT_NEAR(measure("<size=56>Hi</size>", 28, true).x, large.x, 1);
    // Two sizes on one line: the widths add up run by run, while the height is that of the 56 run
    // alone.
    const Vector2 mixed = measure("a<size=56>b</size>", 28, true);
    EXPECT_FLOAT_EQ(mixed.y, large.y);
    EXPECT_NEAR(mixed.x, measure("a", 28, false).x + measure("b", 56, false).x, 1);
    // Lines follow each other by the spacing of their own largest size.
    const float skip56 = measure("A\nb", 56, false).y - large.y;
    // Two lines less one line leaves the step from one line to the next. Here the step is that of
    // the first line's size, 56, followed by the height of the last line at 28.
    EXPECT_NEAR(measure("<size=56>A</size>\nb", 28, true).y, skip56 + plain.y, 0.5f);
    // The reverse order: the first line steps by 28, and the last one is as tall as a line at 56.
    EXPECT_NEAR(measure("a\n<size=56>b</size>", 28, true).y,
                (measure("a\nb", 28, false).y - plain.y) + large.y, 0.5f);

    // Bold is wider; nesting keeps every style.
    EXPECT_GT(measure("<b>Wide words</b>", 40, true).x, measure("Wide words", 40, false).x);
    // The block's size is 20, so the text can exceed plain text at 40 only if the size tag and the
    // bold tag both survive the nesting.
    EXPECT_GT(measure("<size=40><color=red><b>Wide words</b></color></size>", 20, true).x,
              measure("Wide words", 40, false).x);

    // Tags never change where a line wraps.
    const char* words = "one two three four five six seven eight nine ten eleven twelve";
    // The empty bold pair in the middle of a line adds no width and must not offer a new place to
    // break.
    const std::string tagged = std::string("<color=cyan>one</color> two <b></b>three four five six seven ") +
                               "<color=#FFA500>eight</color> nine ten eleven twelve";
    const Vector2 wrapped = measure(words, 28, false, 300);
    // Unless the plain text takes more than two lines, the comparison below would say little about
    // wrapping.
    EXPECT_GT(wrapped.y, plain.y * 2) << "the words wrap";
    const Vector2 richWrapped = measure(tagged, 28, true, 300);
    EXPECT_NEAR(richWrapped.x, wrapped.x, 1);
    EXPECT_FLOAT_EQ(richWrapped.y, wrapped.y);
    // Chinese breaks between any two characters in rich text as in plain.
    EXPECT_FLOAT_EQ(measure("<b></b>谱面读取更快，读取后释放缓冲区谱面读取更快", 28, true, 200).y,
                    measure("谱面读取更快，读取后释放缓冲区谱面读取更快", 28, false, 200).y);
}

TEST_F(Drawing, RichTextDrawsItsRunsInTheirColours) {
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    SceneObject& box = testing::AddUI("Log", canvas, {1600, 400}, {0, 0});
    auto& text = box.AddComponent<ui::Text>();
    text.fontSize = 160;
    text.text = "<color=red>MM</color><color=#00FF00>MM</color>";
    text.richText = true;
    app.RunFrames(1);
    SceneRenderer& scene = shots.scene();
    scene.Build(app.engine(), kWidth, kHeight);
    // Build picks up the text set above; two letters in each colour make the four quads.
    EXPECT_EQ(scene.drawList().quadCount(), 4) << "one quad a letter, none for the tags";
    const Image shot = Render();
    int red = 0;
    int green = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = PixelAt(shot, x, y);
            // The limits count only nearly pure red, so the blended edges of the letters and the
            // other colour are left out.
            red += p.r > 200 && p.g < 60 && p.b < 60 ? 1 : 0;
            green += p.g > 200 && p.r < 60 && p.b < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 500);
    EXPECT_GT(green, 500);

    // Changed without running a frame, so the flag is read anew at each Build. The marked-up text
    // is 46 characters long against four letters, and a limit of 20 tells the two apart.
    text.richText = false;
    scene.Build(app.engine(), kWidth, kHeight);
    EXPECT_GT(scene.drawList().quadCount(), 20) << "without the flag the tags are drawn";
}

} // namespace
} // namespace tovi

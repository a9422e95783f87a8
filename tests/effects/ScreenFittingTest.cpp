// Fitting the background and the canvas to the screen's shape.
#include "effects/AutoBackGround.hpp"
#include "effects/AutoMatchSize.hpp"
#include "effects/BackGroundDim.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Runs the two screen-fitting components in a headless app and compares what they compute with
// numbers worked out by hand. Each test gives the app a screen size, attaches a component and its
// inputs to scene objects, and then runs a frame, because the results appear only once the frame
// loop has called the component. AutoMatchSize writes a weight into the canvas on its own object,
// while AutoBackGround writes a local scale to its object. The pictures made here matter for their
// size alone; their pixels stay zero.
std::shared_ptr<const Sprite> Illustration(int width, int height) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    // Four bytes a pixel. Widening each side before multiplying keeps the product out of int
    // arithmetic.
    image->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return Sprite::FromImage(image);
}

TEST(AutoMatchSize, WideScreensTakeTheFirstWeight) {
    struct Case {
        int width, height;
        float expected;
    };
    // index1 = 1 above 1.8 : 1, index2 = 0 up to and including it.
    const Case cases[] = {
        {2400, 1080, 1}, {1920, 1080, 0}, {1944, 1080, 0}, {1945, 1080, 1}, {1440, 1080, 0}};
    // 1944 / 1080 is 1.8 and still takes index2; one pixel more, 1945 / 1080 or about 1.8009,
    // takes index1.
    for (const Case& c : cases) {
        // The app lives for one pass of the loop, since a second engine cannot start while another
        // is running.
        HeadlessApp app(120, c.width, c.height);
        SceneObject& canvas = SceneObject::Create("Canvas");
        auto& scaler = canvas.AddComponent<ui::Canvas>();
        // No case expects 0.5, so a weight that was never written fails the comparison.
        scaler.matchWidthOrHeight = 0.5f;
        auto& match = canvas.AddComponent<AutoMatchSize>();
        match.index1 = 1;
        match.index2 = 0;
        app.RunFrames(1);
        EXPECT_EQ(scaler.matchWidthOrHeight, c.expected) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(match.result, static_cast<float>(c.width) / static_cast<float>(c.height));
    }
}

TEST(AutoBackGround, CoversTheScreenAndKeepsTheIllustrationsProportions) {
    struct Case {
        const char* what;
        int width, height;
        int pictureWidth, pictureHeight; // 0: no picture
        bool noFix;
        float x, y;
    };
    // The scales are products: the 1.05 margin, times the screen's ratio over 16:9 if it is wider,
    // times a stretch of one axis for the picture's shape. A 2400 x 1080 screen is 1.25 times as
    // wide as 16:9, so 1.05 x 1.25 = 1.3125. A 4:3 picture needs 4/3 more height, 1.05 x 4/3 =
    // 1.4; a 2520 x 1080 one needs 1.3125 times more width, 1.378125.
    const Case cases[] = {
        {"16:9 on a 2400 x 1080 screen", 2400, 1080, 1920, 1080, false, 1.3125f, 1.3125f},
        {"16:9 on 16:9", 1920, 1080, 1920, 1080, false, 1.05f, 1.05f},
        {"16:9 on 16:9 without the margin", 1920, 1080, 1920, 1080, true, 1, 1},
        {"4:3 on 16:9", 1920, 1080, 1440, 1080, false, 1.05f, 1.4f},
        {"21:9 on 16:9", 1920, 1080, 2520, 1080, false, 1.378125f, 1.05f},
        {"16:9 on a 4:3 screen keeps the margin", 1440, 1080, 1920, 1080, false, 1.05f, 1.05f},
        {"no picture", 2400, 1080, 0, 0, false, 1.3125f, 1.3125f},
    };
    for (const Case& c : cases) {
        HeadlessApp app(120, c.width, c.height);
        SceneObject& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<ui::Canvas>();
        SceneObject& background = SceneObject::Create("Background", &canvas);
        background.AddComponent<ui::RectTransform>().StretchToParent();
        if (c.pictureWidth > 0) {
            background.AddComponent<ui::Image>().sprite = Illustration(c.pictureWidth, c.pictureHeight);
        }
        auto& fit = background.AddComponent<AutoBackGround>();
        fit.noFix = c.noFix;
        app.RunFrames(1);
        const Vector3 scale = background.localScale();
        EXPECT_NEAR(scale.x, c.x, 1e-5) << c.what;
        EXPECT_NEAR(scale.y, c.y, 1e-5) << c.what;
        EXPECT_EQ(scale.z, 1) << c.what;
        // With no picture to compare against, the proportion stays neutral and only the screen's
        // shape and the margin count.
        if (c.pictureWidth == 0) {
            EXPECT_EQ(fit.delta, 1) << c.what;
        }
    }
}

TEST(AutoBackGround, FollowsTheScreenEveryFrameAndReadsARawImage) {
    HeadlessApp app(120, 1920, 1080);
    SceneObject& background = SceneObject::Create("Background");
    auto& raw = background.AddComponent<ui::RawImage>();
    raw.texture = Illustration(1440, 1080)->texture;
    background.AddComponent<AutoBackGround>();
    background.AddComponent<BackGroundDim>();
    app.RunFrames(1);
    EXPECT_NEAR(background.localScale().y, 1.4f, 1e-5);
    // The same component must notice the new size: its y scale goes from 1.05 x 4/3 to 1.3125 x
    // 4/3 = 1.75.
    Screen::SetSize(2400, 1080);
    app.RunFrames(1);
    EXPECT_NEAR(background.localScale().x, 1.3125f, 1e-5);
    EXPECT_NEAR(background.localScale().y, 1.75f, 1e-5);
    EXPECT_NE(background.GetComponent<BackGroundDim>(), nullptr);
}

} // namespace
} // namespace tovi

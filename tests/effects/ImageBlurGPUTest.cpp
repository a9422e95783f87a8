// The progressive blur on a headless clock: when each step comes, which curve values it reads,
// what the element shows, and waiting for the end.
#include "effects/ImageBlurGPU.hpp"

#include "BlurTestSupport.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/Graphic.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using testing::RecordedPasses;

class ImageBlurTest : public ::testing::Test {
protected:
    // fps: the headless clock's frame rate. The component carries the recording shader unless
    // told otherwise, as a scene would set it.
    ImageBlurGPU& Make(int fps, const BlurShader* shader = &testing::RecordingShader()) {
        blur = nullptr;
        app.reset();
        app = std::make_unique<HeadlessApp>(fps);
        {
            Engine::AwakeBatch batch;
            SceneObject& object = SceneObject::Create("Illustration");
            raw = &object.AddComponent<ui::RawImage>();
            raw->texture = picture;
            ImageBlurGPU& made = object.AddComponent<ImageBlurGPU>();
            made.blurShader = shader;
            // y = 2x: the blur size at step k is 2k.
            made.sizeWithIterationCurve = Curve{{0, 0}, {5, 10}};
            made.duration = 1;
            blur = &made;
        }
        app->RunFrames(1);
        return *blur;
    }

    // Runs frames until time t (seconds since StartBlur) and returns the passes run meanwhile.
    void RunUntil(double seconds) {
        while (Time::time() < start + seconds - 1e-9) {
            app->RunFrames(1);
        }
    }

    // What the element shows: the working image while the blur goes on, then the picture.
    Image Shown() const { return raw->workingImage ? raw->workingImage->ReadBack() : *raw->texture; }

    testing::ShaderScope shader{&testing::RecordingShader()};
    std::shared_ptr<const Image> picture = testing::Dot(5, 5, 2, 2);
    std::unique_ptr<HeadlessApp> app;
    ui::RawImage* raw = nullptr;
    ImageBlurGPU* blur = nullptr;
    double start = 0;
};

TEST_F(ImageBlurTest, FullStepsComeEvenlyOverTheDurationWithTheCurvesValues) {
    ImageBlurGPU& b = Make(10);
    EXPECT_EQ(TextureBlur::blurShader, &testing::RecordingShader());
    b.StartBlur(false);
    start = Time::time();
    EXPECT_EQ(b.Iteration(), 5);
    // The element shows the working copy at once.
    ASSERT_TRUE(raw->workingImage);
    EXPECT_EQ(Shown().pixels, picture->pixels);
    RunUntil(1.2);

    // Two passes per step, at 0.2, 0.4, ... 1.0 s, sizes 2, 4, ... 10 (the curve at 1 ... 5).
    ASSERT_EQ(RecordedPasses().size(), 10u);
    for (int k = 1; k <= 5; ++k) {
        for (int pass = 0; pass < 2; ++pass) {
            const testing::PassRecord& r = RecordedPasses()[static_cast<size_t>((k - 1) * 2 + pass)];
            EXPECT_EQ(r.pass, pass);
            EXPECT_EQ(r.blurSize, 2.0f * k);
            EXPECT_NEAR(r.time - start, 0.2 * k, 1e-6) << "step " << k;
        }
    }
    EXPECT_TRUE(b.isDone());
    EXPECT_TRUE(b.blur->Disposed());
    EXPECT_EQ(b.stepsDone(), 5);
}

TEST_F(ImageBlurTest, HalfStepsRunOnePassEachAndReadTheCurveAtHalfTheirNumber) {
    ImageBlurGPU& b = Make(10);
    b.StartBlur(true);
    start = Time::time();
    EXPECT_EQ(b.Iteration(), 10);
    RunUntil(1.2);
    // The curve at 0, 1, 1, 2, 2, 3, 3, 4, 4, 5; passes alternate 0, 1; one each 0.1 s.
    const float sizes[] = {0, 2, 2, 4, 4, 6, 6, 8, 8, 10};
    ASSERT_EQ(RecordedPasses().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(RecordedPasses()[i].pass, static_cast<int>(i % 2)) << i;
        EXPECT_EQ(RecordedPasses()[i].blurSize, sizes[i]) << i;
        EXPECT_NEAR(RecordedPasses()[i].time - start, 0.1 * static_cast<double>(i + 1), 1e-6) << i;
    }
    EXPECT_TRUE(b.isDone());
}

TEST_F(ImageBlurTest, LongFramesTakeEveryStepThatIsDue) {
    ImageBlurGPU& b = Make(2);
    b.StartBlur(false);
    start = Time::time();
    app->RunFrames(1); // 0.5 s: steps 1 and 2
    EXPECT_EQ(b.stepsDone(), 2);
    app->RunFrames(1); // 1.0 s: steps 3, 4 and 5
    EXPECT_EQ(b.stepsDone(), 5);
    EXPECT_TRUE(b.isDone());
}

TEST_F(ImageBlurTest, TheElementShowsTheBlurAsItGoesAndTheFinishedPicture) {
    // The real blur this time: two steps of size 1.
    testing::ShaderScope builtIn(nullptr);
    ImageBlurGPU& b = Make(10, nullptr);
    b.sizeWithIterationCurve = Curve{{0, 1}, {2, 1}};
    b.StartBlur(false);
    start = Time::time();
    const auto red = [&](int x, int y) { return Shown().pixels[static_cast<size_t>(y * 5 + x) * 4]; };
    RunUntil(0.5);
    // The dot spread evenly over 3 x 3 so far.
    EXPECT_EQ(red(2, 2), 28);
    EXPECT_EQ(red(1, 2), 28);
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_FALSE(b.isDone());
    RunUntil(1.1);
    ASSERT_TRUE(b.isDone());
    // Twice over: a 5 x 5 tent, (1, 2, 3, 2, 1) / 9 each way.
    EXPECT_EQ(red(2, 2), 28); // 9 / 81
    EXPECT_EQ(red(1, 2), 19); // 6 / 81
    EXPECT_EQ(red(0, 0), 3);  // 1 / 81
    EXPECT_EQ(raw->texture->width, 5);
    EXPECT_FALSE(raw->workingImage) << "the read-back picture replaces the working image";
}

TEST_F(ImageBlurTest, ADownSampledBlurWorksOnAndShowsTheSmallerPicture) {
    ImageBlurGPU& b = Make(10);
    b.downSample = 2;
    b.StartBlur(false);
    start = Time::time();
    EXPECT_EQ(Shown().width, 2);
    EXPECT_EQ(Shown().height, 2);
    RunUntil(1.2);
    EXPECT_TRUE(b.isDone());
    EXPECT_EQ(raw->texture->width, 2);
    EXPECT_EQ(raw->texture->height, 2);
}

TEST_F(ImageBlurTest, StartingTwiceOrWithoutStepsChangesNothing) {
    ImageBlurGPU& b = Make(10);
    b.StartBlur(false);
    start = Time::time();
    RunUntil(0.45);
    EXPECT_EQ(b.stepsDone(), 2);
    b.StartBlur(true);
    EXPECT_EQ(b.stepsDone(), 2);
    EXPECT_EQ(b.Iteration(), 5);
    RunUntil(1.05);
    EXPECT_TRUE(b.isDone());

    // A curve of one key: done at once, the element keeps the unblurred copy.
    for (const Curve& curve : {Curve{{3, 4}}, Curve{}, Curve{{0, 1}, {0.5f, 2}}}) {
        ImageBlurGPU& single = Make(10);
        single.sizeWithIterationCurve = curve;
        single.StartBlur(false);
        EXPECT_TRUE(single.isDone());
        app->RunFrames(20);
        EXPECT_EQ(raw->texture->pixels, picture->pixels);
        EXPECT_EQ(single.stepsDone(), 0);
    }
}

TEST_F(ImageBlurTest, WaitingEndsAtOnceOrOnTheFrameTheBlurIsDone) {
    ImageBlurGPU& b = Make(10);
    RoutineHandle early = b.StartRoutine(b.WaitBlurDone());
    EXPECT_FALSE(early.IsRunning()); // never started

    b.StartBlur(false);
    start = Time::time();
    RoutineHandle wait = b.StartRoutine(b.WaitBlurDone());
    EXPECT_TRUE(wait.IsRunning());
    RunUntil(0.9);
    EXPECT_FALSE(b.isDone());
    EXPECT_TRUE(wait.IsRunning());
    // The routine step follows the update that takes the last step, in the same frame.
    app->RunFrames(1);
    EXPECT_TRUE(b.isDone());
    EXPECT_FALSE(wait.IsRunning());
}

} // namespace
} // namespace tovi

// The blur's working images as render targets: the same passes as on the CPU, within a hair;
// shown straight by the renderer; and the background blur's look.
#include "../sdl/GoldenImage.hpp"
#include "engine/draw/WorkingImage.hpp"
#include "engine/gl/EglContext.hpp"
#include "engine/gl/GlProcessor.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tovi {
namespace {

// Stripes, a disc and a gradient: something a blur visibly softens.
Image Picture(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            const float dx = static_cast<float>(x - width / 2);
            const float dy = static_cast<float>(y - height / 2);
            const bool disc = dx * dx + dy * dy < static_cast<float>(height * height) / 9;
            p[0] = disc ? 255 : static_cast<uint8_t>(x * 255 / width);
            p[1] = (x / 8) % 2 == 0 ? 220 : 30;
            p[2] = static_cast<uint8_t>(y * 255 / height);
            p[3] = 255;
        }
    }
    return image;
}

// One step of the background blur: both passes, then back.
void Step(ImageProcessor& processor, WorkingImage& rt1, WorkingImage& rt2, int size) {
    processor.BoxBlur(0, size, rt1, rt2);
    processor.BoxBlur(1, size, rt2, rt1);
}

TEST(GlWorkingImage, BlurStepsAreTheCpusWithinHalfAStepInFloatsAndOneInBytes) {
    ImageProcessor& gpu = EglContext::Shared().processor();
    ImageProcessor& cpu = ImageProcessor::Cpu();
    ASSERT_NE(&gpu, &cpu);
    EXPECT_EQ(&ImageProcessor::Current(), &gpu) << "the GL processor is current while its context lives";
    const Image picture = Picture(97, 61);
    for (const WorkingFormat format : {WorkingFormat::RgbaFloat, WorkingFormat::Rgba8}) {
        auto g1 = gpu.Make(picture, 48, 30, format);
        auto g2 = gpu.Make(48, 30, format);
        auto c1 = cpu.Make(picture, 48, 30, format);
        auto c2 = cpu.Make(48, 30, format);
        for (const int size : {3, 5, 0, 7}) {
            Step(gpu, *g1, *g2, size);
            Step(cpu, *c1, *c2, size);
        }
        const std::vector<float> g = g1->ReadFloats();
        const std::vector<float> c = c1->ReadFloats();
        ASSERT_EQ(g.size(), c.size());
        float worst = 0;
        for (size_t i = 0; i < g.size(); ++i) {
            worst = std::max(worst, std::abs(g[i] - c[i]));
        }
        // The CPU's running sums drift a little from the GPU's sums of every pixel.
        EXPECT_LE(worst, format == WorkingFormat::RgbaFloat ? 0.5f / 255 : 1.0f / 255 + 1e-6f);
        EXPECT_NE(g1->version(), g2->version());
    }
}

TEST(GlWorkingImage, TheBlurredBackgroundLooksAsItShould) {
    ImageProcessor& gpu = EglContext::Shared().processor();
    const Image picture = Picture(320, 180);
    auto rt1 = gpu.Make(picture, 160, 90, WorkingFormat::RgbaFloat);
    auto rt2 = gpu.Make(160, 90, WorkingFormat::RgbaFloat);
    // The play scene's curve: four steps of 3, 5, 7 and 9.
    for (const int size : {3, 5, 7, 9}) {
        Step(gpu, *rt1, *rt2, size);
    }
    EXPECT_TRUE(testing::MatchesGolden(rt1->ReadBack(), "blur", 2, 0));
}

} // namespace
} // namespace tovi

// The CPU blur core: what a step and a half step do to a picture, down-sampling, the read-back
// cache, the shader and material, and the disposed-object error.
#include "effects/TextureBlur.hpp"

#include "BlurTestSupport.hpp"
#include "effects/DisposedObjectError.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace tovi {
namespace {

using testing::Dot;

float Red(const RenderTexture& rt, int x, int y) {
    return rt.image
        ->ReadFloats()[(static_cast<size_t>(y) * static_cast<size_t>(rt.width) + static_cast<size_t>(x)) * 4];
}

TEST(TextureBlur, AStepBlursRowsThenColumnsByTheBlurSize) {
    TextureBlur blur(*Dot(7, 7, 3, 3), 1, RenderTextureFormat::ARGBFloat, "dot");
    blur.Step(1);
    const RenderTexture& rt = blur.DestRenderTexture();
    // A box of one pixel either side, both ways: the dot spreads evenly over 3 x 3.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool inside = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            EXPECT_NEAR(Red(rt, x, y), inside ? 1.0f / 9 : 0.0f, 1e-6) << x << ", " << y;
        }
    }
    // Alpha was opaque everywhere and stays so.
    EXPECT_NEAR(rt.image->ReadFloats()[3], 1.0f, 1e-6);
    EXPECT_EQ(blur.Texture()->pixels[(3 * 7 + 3) * 4], 28); // 255 / 9, rounded

    // A larger size reaches further: 5 x 5 at size 2.
    TextureBlur wide(*Dot(7, 7, 3, 3), 1, RenderTextureFormat::ARGBFloat);
    wide.Step(2);
    EXPECT_NEAR(Red(wide.DestRenderTexture(), 1, 5), 1.0f / 25, 1e-6);
    EXPECT_NEAR(Red(wide.DestRenderTexture(), 0, 3), 0.0f, 1e-6);
}

TEST(TextureBlur, TwoHalfStepsMakeOneStep) {
    TextureBlur blur(*Dot(5, 5, 2, 2), 1, RenderTextureFormat::ARGBFloat);
    blur.StepHalf(1);
    EXPECT_TRUE(blur.IsHalf());
    // Only the rows so far.
    EXPECT_NEAR(Red(blur.DestRenderTexture(), 1, 2), 1.0f / 3, 1e-6);
    EXPECT_NEAR(Red(blur.DestRenderTexture(), 2, 1), 0.0f, 1e-6);
    // A full step while half a step is pending only completes it.
    blur.Step(1);
    EXPECT_FALSE(blur.IsHalf());
    EXPECT_NEAR(Red(blur.DestRenderTexture(), 1, 1), 1.0f / 9, 1e-6);
}

TEST(TextureBlur, EdgesAreClampedSoAFlatPictureStaysFlat) {
    auto grey = Dot(9, 4, 0, 0);
    for (size_t i = 0; i < grey->pixels.size(); i += 4) {
        grey->pixels[i] = grey->pixels[i + 1] = grey->pixels[i + 2] = 100;
    }
    TextureBlur blur(*grey, 1, RenderTextureFormat::ARGBFloat);
    blur.Step(3);
    blur.Step(6);
    for (const uint8_t v : blur.Texture()->pixels) {
        EXPECT_TRUE(v == 100 || v == 255);
    }
}

TEST(TextureBlur, DownSamplingAveragesAndNamesTheWorkingImages) {
    auto picture = Dot(4, 2, 0, 0);
    picture->pixels[4] = 255; // (1, 0) red as well: the left 2 x 2 block holds two red pixels
    TextureBlur blur(*picture, 2, RenderTextureFormat::ARGBFloat, "Illustration");
    const RenderTexture& rt = blur.DestRenderTexture();
    EXPECT_EQ(rt.width, 2);
    EXPECT_EQ(rt.height, 1);
    EXPECT_EQ(rt.name, "Blur_Illustration_RT1");
    EXPECT_NEAR(Red(rt, 0, 0), 0.5f, 1e-6);
    EXPECT_NEAR(Red(rt, 1, 0), 0.0f, 1e-6);
    // The working image of a tiny picture is never empty.
    TextureBlur tiny(*Dot(1, 1, 0, 0), 4, RenderTextureFormat::ARGBFloat);
    EXPECT_EQ(tiny.DestRenderTexture().width, 1);
}

TEST(TextureBlur, EightBitWorkingImagesRoundEveryPass) {
    TextureBlur blur(*Dot(7, 1, 3, 0), 1, RenderTextureFormat::ARGB32);
    blur.StepHalf(3);
    // 1/7 of white, held as a whole 8-bit step.
    EXPECT_FLOAT_EQ(Red(blur.DestRenderTexture(), 0, 0), 36.0f / 255);
}

TEST(TextureBlur, TheReadBackIsKeptUntilTheBlurChanges) {
    TextureBlur blur(*Dot(3, 3, 1, 1), 1, RenderTextureFormat::ARGBFloat);
    const auto first = blur.Texture();
    EXPECT_EQ(blur.Texture(), first);
    EXPECT_EQ(first->pixels[(1 * 3 + 1) * 4], 255);
    blur.Step(1);
    const auto second = blur.Texture();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->pixels[(1 * 3 + 1) * 4], 28);
    blur.RenderTextureImmediate();
    EXPECT_NE(blur.Texture(), second);
}

TEST(TextureBlur, EveryOperationButDisposeFailsOnceDisposed) {
    TextureBlur blur(*Dot(3, 3, 1, 1), 1, RenderTextureFormat::ARGBFloat);
    blur.Dispose();
    EXPECT_TRUE(blur.Disposed());
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"Step", [&] { blur.Step(1); }},
        {"StepHalf", [&] { blur.StepHalf(1); }},
        {"RenderTextureImmediate", [&] { blur.RenderTextureImmediate(); }},
        {"Texture", [&] { (void)blur.Texture(); }},
        {"DestRenderTexture", [&] { (void)blur.DestRenderTexture(); }},
        {"IsHalf", [&] { (void)blur.IsHalf(); }},
    };
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " did not fail";
        } catch (const DisposedObjectError& error) {
            EXPECT_EQ(error.objectName(), "TextureBlur") << name;
            EXPECT_NE(std::string(error.what()).find("TextureBlur"), std::string::npos);
        }
    }
    EXPECT_NO_THROW(blur.Dispose());
}

TEST(TextureBlur, TheMaterialComesFromTheAssignedShaderOnceAndPassesRunInOrder) {
    EXPECT_NE(BlurShader::Find("Pellam/Blur"), nullptr);
    EXPECT_EQ(BlurShader::Find("Pellam/Other"), nullptr);
    {
        testing::ShaderScope scope(&testing::RecordingShader());
        TextureBlur blur(*Dot(3, 3, 1, 1), 1, RenderTextureFormat::ARGBFloat);
        blur.Step(4);
        blur.StepHalf(7);
        blur.StepHalf(8);
        const std::vector<std::pair<int, float>> expected = {{0, 4}, {1, 4}, {0, 7}, {1, 8}};
        ASSERT_EQ(testing::RecordedPasses().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(testing::RecordedPasses()[i].pass, expected[i].first) << i;
            EXPECT_EQ(testing::RecordedPasses()[i].blurSize, expected[i].second) << i;
        }
        EXPECT_EQ(TextureBlur::BlurMaterial().GetFloat("_BlurSize"), 8);
        // Built once: a shader set later does not replace it.
        TextureBlur::blurShader = BlurShader::Find("Pellam/Blur");
        EXPECT_EQ(&TextureBlur::BlurMaterial().shader(), &testing::RecordingShader());
    }
    // Without an assigned shader the one named "Pellam/Blur" is used.
    EXPECT_EQ(&TextureBlur::BlurMaterial().shader(), BlurShader::Find("Pellam/Blur"));
}

} // namespace
} // namespace tovi

// The render thread: frames drawn on it are the frames handed, in turn, with texture uploads and
// read-backs made from the handing thread between them; a frame with effects is drawn before
// its values may change; presenting runs on the thread; it joins with a frame still pending.
#include "engine/gl/RenderThread.hpp"

#include "GlFrames.hpp"
#include "engine/gl/EglContext.hpp"

#include <array>
#include <gtest/gtest.h>
#include <thread>

namespace tovi {
namespace {

using testing::At;
using testing::ChartShader;

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// A box of the texture's middle texel at 8, 8, 16 x 16, as the whole chart part of the frame.
FrameDrawing BoxFrame(DrawList& list, TextureId texture, std::span<const ScreenEffect> effects = {}) {
    list.Clear();
    const Vector2 corners[4] = {{8, 8}, {24, 8}, {24, 24}, {8, 24}};
    const Vector2 uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    list.AddQuad(texture, corners, uv, {255, 255, 255, 255});
    FrameDrawing frame;
    frame.list = &list;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.chartEnd = list.Cut();
    frame.hudEnd = list.Cut();
    frame.effects = effects;
    return frame;
}

Image Picture(GlDevice& device) {
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    device.ReadPicture(0, image.pixels.data(), kWidth * 4);
    return image;
}

TEST(RenderThread, DrawsTheFramesHandedInTurnWithUploadsAndReadsBetween) {
    GlDevice device(EglContext::Shared(), GlDevice::Output::Pictures);
    const uint8_t start[4] = {0, 0, 0, 255};
    const TextureId texture = device.CreateTexture(1, 1, start, 4);
    int presented = 0;
    std::thread::id presentedOn;
    {
        RenderThread thread(device, [&] {
            device.Finish();
            presentedOn = std::this_thread::get_id();
            ++presented;
        });
        DrawList list;
        for (int k = 0; k < 4; ++k) {
            const uint8_t texel[4] = {static_cast<uint8_t>(60 * k), 100, static_cast<uint8_t>(255 - 60 * k),
                                      255};
            // Lent once the frame before is drawn: the upload cannot reach it.
            device.UpdateTexture(texture, 0, 0, 1, 1, texel, 4);
            const FrameDrawing frame = BoxFrame(list, texture);
            thread.Draw(list, frame);
            thread.Present();
            const Image picture = Picture(device);
            EXPECT_EQ(At(picture, 16, 16), (Rgba8{texel[0], texel[1], texel[2], 255})) << k;
            EXPECT_EQ(At(picture, 40, 30), (Rgba8{0, 0, 0, 255})) << k;
        }
        thread.Wait();
        EXPECT_EQ(presented, 4);
        // Joins with this one still to draw.
        const FrameDrawing last = BoxFrame(list, texture);
        thread.Draw(list, last);
        thread.Present();
    }
    EXPECT_NE(presentedOn, std::this_thread::get_id());
    EXPECT_GE(presented, 4);
    // The context is this thread's again.
    EXPECT_EQ(At(Picture(device), 16, 16), (Rgba8{180, 100, 75, 255}));
    device.DestroyTexture(texture);
}

TEST(RenderThread, AFrameWithEffectsIsDrawnBeforeItsValuesMayChange) {
    GlDevice device(EglContext::Shared(), GlDevice::Output::Pictures);
    const uint8_t white[4] = {255, 255, 255, 255};
    const TextureId texture = device.CreateTexture(1, 1, white, 4);
    EffectProgram tint;
    tint.name = "/fx/tint.glsl";
    tint.source = ChartShader("uniform vec4 tint;", "gl_FragColor = tint * texture2D(screenTexture, uv);");
    tint.parameters = {{"tint", EffectUniformType::Vec4}};
    std::array<std::array<float, 4>, 1> values{{{1, 0, 1, 1}}};
    const ScreenEffect effect{&tint, false, values};
    {
        RenderThread thread(device, [&] { device.Finish(); });
        DrawList list;
        const FrameDrawing frame = BoxFrame(list, texture, {&effect, 1});
        thread.Draw(list, frame);
        // The scene moves on to its next frame.
        values[0] = {0, 1, 0, 1};
        thread.Present();
        thread.Wait();
    }
    EXPECT_EQ(At(Picture(device), 16, 16), (Rgba8{255, 0, 255, 255}));
    device.DestroyTexture(texture);
}

} // namespace
} // namespace tovi

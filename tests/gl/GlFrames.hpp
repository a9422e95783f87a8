// Frames drawn straight on the OpenGL ES renderer without a scene: coloured rectangles in the
// chart part or the display part of a frame, with effects, read back as pictures.
#pragma once

#include "engine/Image.hpp"
#include "engine/draw/DrawList.hpp"
#include "engine/draw/RenderDevice.hpp"
#include "engine/gl/GlDevice.hpp"

#include <span>
#include <string>
#include <vector>

namespace tovi::testing {

struct Box {
    float x, y, width, height;
    Rgba8 color;
    // Drawn as part of the heads-up display, else of the chart.
    bool display{false};
};

class GlFrames {
public:
    explicit GlFrames(GlContext& context, int width = 64, int height = 36)
        : device_(context, GlDevice::Output::Pictures), width_(width), height_(height) {
        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = device_.CreateTexture(1, 1, white, 4);
    }
    ~GlFrames() { device_.DestroyTexture(white_); }

    Image Draw(const std::vector<Box>& boxes, std::span<const ScreenEffect> effects = {}, double time = 0) {
        DrawList list;
        FrameDrawing frame;
        for (const bool display : {false, true}) {
            for (const Box& b : boxes) {
                if (b.display == display) {
                    const Vector2 corners[4] = {{b.x, b.y},
                                                {b.x + b.width, b.y},
                                                {b.x + b.width, b.y + b.height},
                                                {b.x, b.y + b.height}};
                    const Vector2 uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
                    list.AddQuad(white_, corners, uv, b.color);
                }
            }
            (display ? frame.hudEnd : frame.chartEnd) = list.Cut();
        }
        frame.list = &list;
        frame.width = width_;
        frame.height = height_;
        frame.clear = {0, 0, 0, 255};
        frame.effects = effects;
        frame.effectTime = time;
        device_.Draw(frame);
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
        device_.ReadPicture(0, image.pixels.data(), width_ * 4);
        return image;
    }

    GlDevice& device() { return device_; }

private:
    GlDevice device_;
    int width_;
    int height_;
    TextureId white_{0};
};

// The pixel at (x, y) from the top left.
inline Rgba8 At(const Image& image, int x, int y) {
    const uint8_t* p =
        image.pixels.data() +
        (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A fragment shader of GLSL 1.00 as a chart maker writes one, around the body of its main.
inline std::string ChartShader(const std::string& declarations, const std::string& body) {
    return "#version 100\nprecision mediump float;\nvarying vec2 uv;\nuniform sampler2D screenTexture;\n"
           "uniform vec2 screenSize;\nuniform float time;\n" +
           declarations + "\nvoid main() {\n" + body + "\n}\n";
}

} // namespace tovi::testing

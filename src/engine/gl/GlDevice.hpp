// The OpenGL ES renderer: a render device on a GL context that draws a frame's batches with one
// sprite program over its textures (straight alpha, blended source over), and runs the frame's
// chart effects as passes over render targets: the backdrop and the chart into a target, the
// chart-only effects in order, the heads-up display on top, the global effects in order (the last
// effect writing into the output), and the rest (drop-down list, message, overlays) over it.
//
// Its output is the window's framebuffer or pictures of its own (headless screenshots and
// video), several of them so a picture can be read back while the next is drawn.
#pragma once

#include "engine/draw/RenderDevice.hpp"
#include "engine/gl/GlContext.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

class GlDevice final : public RenderDevice {
public:
    enum class Output : uint8_t { Window, Pictures };

    // pictures: how many pictures of its own the device draws into in turn (Output::Pictures).
    GlDevice(GlContext& context, Output output, int pictures = 1);
    ~GlDevice() override;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    const DeviceTraits& traits() const override { return traits_; }
    TextureId CreateTexture(int width, int height, const uint8_t* pixels, int pitch) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels,
                       int pitch) override;
    void DestroyTexture(TextureId texture) override;
    TextureId TextureOf(const WorkingImage& image) override;
    void Draw(const FrameDrawing& frame) override;

    // Pictures: the picture the next Draw goes into (0 ... pictures - 1).
    void SetPicture(int index);
    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    // Reads a picture drawn: RGBA, pitch bytes apart, rows from the top (or from the bottom, as
    // GL keeps them, which costs nothing). Waits for its drawing.
    void ReadPicture(int index, uint8_t* pixels, int pitch, bool bottomFirst = false);
    // Starts drawing what was handed over so far without waiting for it; Finish waits for it.
    void Flush();
    void Finish();
    // Window: the frame drawn last and not yet presented, width x height, RGBA rows from the top.
    void ReadWindow(int width, int height, uint8_t* pixels, int pitch);

    GlContext& context() { return context_; }

private:
    struct Target {
        unsigned texture{0};
        unsigned framebuffer{0};
        unsigned renderbuffer{0};
        int width{0};
        int height{0};
    };
    // A texture target (for effects, sampled) or a renderbuffer one (pictures).
    void Ensure(Target& target, int width, int height, bool sampled);
    void Free(Target& target);
    void Upload(const DrawList& list);
    void DrawBatches(const DrawList& list, int from, int to, int width, int height);
    // Runs the effect over source into target; false when its shader does not build.
    bool RunEffect(const ScreenEffect& effect, const Target& source, const Target& target,
                   const FrameDrawing& frame);
    unsigned OutputFramebuffer() const;
    void Read(unsigned framebuffer, int width, int height, uint8_t* pixels, int pitch, bool bottomFirst);

    GlContext& context_;
    Output output_;
    DeviceTraits traits_;
    std::vector<Target> pictures_;
    int picture_{0};
    // The two targets effects go back and forth between.
    Target passes_[2];
    unsigned vertexArray_{0};
    unsigned vertices_{0};
    unsigned indices_{0};
    size_t vertexCapacity_{0};
    size_t indexCapacity_{0};
    // For clearing new textures.
    unsigned scratch_{0};
    // The frame's effects whose shaders build, of each kind.
    std::vector<const ScreenEffect*> chartOnly_;
    std::vector<const ScreenEffect*> global_;
};

} // namespace tovi

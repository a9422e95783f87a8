// What puts a frame's batches on pixels: the OpenGL ES renderer (engine/gl), or SDL_Renderer
// where no GL context can be made (engine/sdl). The scene side (SceneRenderer, TextureCache,
// GlyphAtlas) makes its textures through it and hands it whole frames.
#pragma once

#include "engine/draw/DrawList.hpp"
#include "engine/draw/ScreenEffects.hpp"

#include <cstdint>
#include <span>

struct ImDrawData;

namespace tovi {

class WorkingImage;

// One frame for a device. Batches [0, chartEnd) are the backdrop and the chart,
// [chartEnd, hudEnd) the heads-up display, the rest (the drop-down list, the short message, the
// overlays) lies over everything and never goes through an effect.
struct FrameDrawing {
    const DrawList* list{nullptr};
    int width{1};
    int height{1};
    // Opaque.
    Rgba8 clear{0, 0, 0, 255};
    int chartEnd{0};
    int hudEnd{0};
    std::span<const ScreenEffect> effects;
    double effectTime{0};
};

struct DeviceTraits {
    // Name for the log ("OpenGL ES 3.2 Mesa ...", "SDL software").
    const char* name{""};
    // Software rasterisers that visit a triangle's whole bounding box: long slanted quads are
    // cut into pieces, and plain white shapes (White()) drawn as colour.
    bool softwareRasteriser{false};
    // Chart effects and shader passes run.
    bool shaders{false};
    int maxTextureSize{4096};
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual const DeviceTraits& traits() const = 0;
    // An RGBA texture filled from pixels (rows from the top, pitch bytes apart; nullptr leaves
    // it transparent), sampled linearly with edges clamped; 0 when it cannot be made (said in
    // the log).
    virtual TextureId CreateTexture(int width, int height, const uint8_t* pixels, int pitch) = 0;
    virtual void UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels,
                               int pitch) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;
    // The texture that shows a working image straight, 0 when it belongs to another processor
    // (the caller reads it back instead).
    virtual TextureId TextureOf(const WorkingImage& image) = 0;
    // Draws the frame into the device's output.
    virtual void Draw(const FrameDrawing& frame) = 0;
};

} // namespace tovi

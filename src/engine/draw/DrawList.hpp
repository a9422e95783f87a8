// One frame's geometry: textured, coloured triangles in pixels (origin top left, y down),
// grouped into batches of consecutive triangles that share a texture and a clip, so a device
// makes one draw call per run. Indices count from the list's first vertex. The buffers keep
// their capacity from frame to frame.
#pragma once

#include "engine/Vector.hpp"

#include <cstdint>
#include <vector>

namespace tovi {

// A texture of the device that draws the list; 0 is none.
using TextureId = uint32_t;

struct Rgba8 {
    uint8_t r{255};
    uint8_t g{255};
    uint8_t b{255};
    uint8_t a{255};

    bool operator==(const Rgba8&) const = default;
};

// 0 ... 1 colour components to bytes, clamped.
Rgba8 ToRgba8(float r, float g, float b, float a);

struct DrawVertex {
    Vector2 position;
    Rgba8 color;
    Vector2 uv;
};

// Pixels outside the rectangle are left alone; a width of 0 clips nothing.
struct ClipRect {
    int x{0};
    int y{0};
    int width{0};
    int height{0};

    bool operator==(const ClipRect&) const = default;
};

// What the texels a quad samples are known to be.
enum class Texels : uint8_t {
    Any,
    // Every one opaque.
    Opaque,
    // Only the white texel, whatever the coordinates: a plain shape.
    White,
};

struct DrawBatch {
    TextureId texture{0};
    ClipRect clip;
    int firstIndex{0};
    int indexCount{0};
    // Every quad of it is opaque, its texels and its colour: drawn over what is there without
    // blending, which a software rasteriser pays for with a read of every pixel.
    bool opaque{false};
    // Every quad of it samples only white: drawn in its colours without reading the texture.
    bool plain{false};
};

class DrawList {
public:
    DrawList();

    void Clear();

    // Corners in order around the quad (top left, top right, bottom right, bottom left in the
    // picture's own terms); uv the matching texture coordinates. Quads and fans of alpha 0 are left
    // out: blended over what is there they change nothing.
    void AddQuad(TextureId texture, const Vector2 (&corners)[4], const Vector2 (&uv)[4], Rgba8 color,
                 Texels texels = Texels::Any);
    // A fan around points[0]; count >= 3.
    void AddFan(TextureId texture, const Vector2* points, const Vector2* uv, int count, Rgba8 color);
    // Room for count vertices and indexCount indices in a batch of the texture: the vertices to
    // fill in and the first one's number, which the indices (written by the caller) add to.
    DrawVertex* AddVertices(TextureId texture, int count, int indexCount, uint32_t*& indices, uint32_t& base);

    // Darkens what the list holds so far as a black quad of this alpha over the whole output
    // would, by scaling its colours, so the rasteriser need not fill another screen. False, and
    // nothing changed, once the list has been cut: a later part may be drawn elsewhere or run
    // through an effect first.
    bool Darken(uint8_t alpha);

    // What follows is clipped to the rectangle (a zero width: unclipped).
    void SetClip(const ClipRect& clip);
    // Ends the batch being filled, so what follows starts a new one; the number of batches so
    // far, where the next part of the frame begins.
    int Cut();

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(indices_.size() / 6); }

private:
    DrawBatch& BatchFor(TextureId texture, bool opaque = false, bool plain = false);

    std::vector<DrawVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    ClipRect clip_;
    bool cut_{false};
    bool everCut_{false};
};

} // namespace tovi

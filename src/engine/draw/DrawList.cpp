/*
 * Collects a frame's triangles into one vertex array, one index array and a list of batches that
 * each cover a run of indices. Every adding method first asks BatchFor for the current batch, then
 * appends its geometry and raises that batch's index count. Clip changes and cuts are only
 * remembered, and take effect when the next geometry arrives.
 */
#include "engine/draw/DrawList.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Rgba8 ToRgba8(float r, float g, float b, float a) {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

DrawList::DrawList() {
    vertices_.reserve(4 * 4096);
    indices_.reserve(6 * 4096);
    batches_.reserve(256);
}

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clip_ = {};
    cut_ = false;
    everCut_ = false;
}

void DrawList::SetClip(const ClipRect& clip) {
    clip_ = clip;
}

// Refuses while a clip is set as well as after a cut. Each colour rounds to nearest: alpha 128
// keeps 127 of 255, so 200 becomes (200 * 127 + 127) / 255 = 100. Vertex alpha stays as it is.
bool DrawList::Darken(uint8_t alpha) {
    if (everCut_ || clip_.width > 0) {
        return false;
    }
    const int keep = 255 - alpha;
    const auto scale = [keep](uint8_t v) { return static_cast<uint8_t>((v * keep + 127) / 255); };
    for (DrawVertex& v : vertices_) {
        v.color.r = scale(v.color.r);
        v.color.g = scale(v.color.g);
        v.color.b = scale(v.color.b);
    }
    return true;
}

// The number returned is the index the next batch will get. Nothing is added yet, so two cuts in a
// row leave no empty batch.
int DrawList::Cut() {
    cut_ = true;
    everCut_ = true;
    return static_cast<int>(batches_.size());
}

// Has to be called before the indices are appended, because a new batch starts at the current end
// of indices_. The reference holds only until another batch is added.
DrawBatch& DrawList::BatchFor(TextureId texture, bool opaque, bool plain) {
    if (cut_ || batches_.empty() || batches_.back().texture != texture || batches_.back().clip != clip_ ||
        batches_.back().opaque != opaque || batches_.back().plain != plain) {
        DrawBatch batch;
        batch.texture = texture;
        batch.clip = clip_;
        batch.opaque = opaque;
        batch.plain = plain;
        batch.firstIndex = static_cast<int>(indices_.size());
        batches_.push_back(batch);
        cut_ = false;
    }
    return batches_.back();
}

void DrawList::AddQuad(TextureId texture, const Vector2 (&corners)[4], const Vector2 (&uv)[4], Rgba8 color,
                       Texels texels) {
    // Blended "source over", a see-through quad changes no pixel; the rasteriser would still fill it.
    if (color.a == 0) {
        return;
    }
    // Opaque needs both halves: texels known to be opaque and a colour alpha of 255.
    DrawBatch& batch = BatchFor(texture, texels != Texels::Any && color.a == 255, texels == Texels::White);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back({corners[i], color, uv[i]});
    }
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
        indices_.push_back(base + i);
    }
    batch.indexCount += 6;
}

void DrawList::AddFan(TextureId texture, const Vector2* points, const Vector2* uv, int count, Rgba8 color) {
    if (count < 3 || color.a == 0) {
        return;
    }
    DrawBatch& batch = BatchFor(texture);
    const auto base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < count; ++i) {
        vertices_.push_back({points[i], color, uv[i]});
    }
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4, so 3 * (5 - 2) = 9 indices.
    for (uint32_t i = 1; i + 1 < static_cast<uint32_t>(count); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
    batch.indexCount += 3 * (count - 2);
}

// Both pointers lead into the list's own vectors, so the caller has to fill them before adding
// anything else: growth may move the storage. The indices written must have base added.
DrawVertex* DrawList::AddVertices(TextureId texture, int count, int indexCount, uint32_t*& indices,
                                  uint32_t& base) {
    DrawBatch& batch = BatchFor(texture);
    base = static_cast<uint32_t>(vertices_.size());
    vertices_.resize(vertices_.size() + static_cast<size_t>(count));
    const size_t firstIndex = indices_.size();
    indices_.resize(indices_.size() + static_cast<size_t>(indexCount));
    batch.indexCount += indexCount;
    indices = indices_.data() + firstIndex;
    return vertices_.data() + base;
}

} // namespace tovi

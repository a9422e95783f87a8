/*
 * Collects a frame's quads and fans in shared vertex and index buffers and hands them to SDL batch
 * by batch. Both adders go through BatchFor, which extends the last batch or opens a new one when
 * the texture changes, so drawing order is kept and a texture may return in a later batch. Submit
 * leaves the buffers filled; Clear empties them for the next frame.
 */
#include "engine/sdl/DrawList.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

Uint8 ToByte(float v) {
    // Rounds to the nearest byte: 0.5 gives 127.5 and then 128.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

SDL_Color ToSdlColor(float r, float g, float b, float a) {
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
}

DrawBatch& DrawList::BatchFor(SDL_Texture* texture) {
    if (batches_.empty() || batches_.back().texture != texture) {
        DrawBatch batch;
        batch.texture = texture;
        batch.firstVertex = static_cast<int>(vertices_.size());
        batch.firstIndex = static_cast<int>(indices_.size());
        batches_.push_back(batch);
    }
    return batches_.back();
}

void DrawList::AddQuad(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                       SDL_Color color) {
    // The reference stays valid through the pushes below, as they do not touch batches_.
    DrawBatch& batch = BatchFor(texture);
    const int base = batch.vertexCount;
    for (int i = 0; i < 4; ++i) {
        vertices_.push_back({corners[i], color, uv[i]});
    }
    // Two triangles share the diagonal 0-2; for a batch's second quad base is 4, giving 4, 5, 6
    // and 4, 6, 7.
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(base + i);
    }
    batch.vertexCount += 4;
    batch.indexCount += 6;
}

void DrawList::AddFan(SDL_Texture* texture, const SDL_FPoint* points, const SDL_FPoint* uv, int count,
                      SDL_Color color) {
    // Left before BatchFor, so too short a fan opens no empty batch.
    if (count < 3) {
        return;
    }
    DrawBatch& batch = BatchFor(texture);
    const int base = batch.vertexCount;
    for (int i = 0; i < count; ++i) {
        vertices_.push_back({points[i], color, uv[i]});
    }
    for (int i = 1; i + 1 < count; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
    batch.vertexCount += count;
    batch.indexCount += 3 * (count - 2);
}

bool DrawList::Submit(SDL_Renderer* renderer, SDL_Texture* plain) const {
    bool ok = true;
    for (const DrawBatch& batch : batches_) {
        if (batch.indexCount == 0) {
            continue;
        }
        SDL_Texture* texture = batch.texture == plain ? nullptr : batch.texture;
        // The call stands before ok in the condition, so one failed batch does not keep the later
        // ones from being drawn.
        ok = SDL_RenderGeometry(renderer, texture, vertices_.data() + batch.firstVertex, batch.vertexCount,
                                indices_.data() + batch.firstIndex, batch.indexCount) == 0 &&
             ok;
    }
    return ok;
}

} // namespace tovi

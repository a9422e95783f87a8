// One frame's geometry for SDL_RenderGeometry: textured triangles in SDL's pixel space (origin
// top left, y down), grouped into batches of consecutive triangles that share a texture, so the
// renderer makes one call per texture run. The buffers keep their capacity from frame to frame.
#pragma once

#include <SDL.h>
#include <vector>

namespace tovi {

struct DrawBatch {
    SDL_Texture* texture{nullptr};
    int firstVertex{0};
    int vertexCount{0};
    // Indices of a batch count from its first vertex.
    int firstIndex{0};
    int indexCount{0};
};

class DrawList {
public:
    DrawList();

    void Clear();

    // Corners in order around the quad (top left, top right, bottom right, bottom left in the
    // picture's own terms); uv the matching texture coordinates.
    void AddQuad(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                 SDL_Color color);
    // A fan around points[0]; points.size() >= 3.
    void AddFan(SDL_Texture* texture, const SDL_FPoint* points, const SDL_FPoint* uv, int count,
                SDL_Color color);

    const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(indices_.size() / 6); }

    // One SDL_RenderGeometry call per batch; returns false when one failed. Batches of `plain`
    // (a white texture) are drawn untextured, in the renderer's draw blend mode.
    bool Submit(SDL_Renderer* renderer, SDL_Texture* plain = nullptr) const;

private:
    DrawBatch& BatchFor(SDL_Texture* texture);

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawBatch> batches_;
};

// 0 ... 1 colour components to bytes, clamped.
SDL_Color ToSdlColor(float r, float g, float b, float a);

} // namespace tovi

/*
 * Turns ImGui's draw data into SDL draw calls. The first Paint makes a texture from the font
 * atlas, which is kept until destruction; each command is then clipped and drawn as indexed
 * triangles from its list's buffers. The texture belongs to the renderer, so this object has to be
 * destroyed before the renderer is.
 */
#include "engine/sdl/OverlayPainter.hpp"

#include "engine/sdl/SdlError.hpp"

#include <cmath>
#include <cstddef>
#include <imgui.h>

namespace tovi {

OverlayPainter::~OverlayPainter() {
    if (font_ != nullptr) {
        SDL_DestroyTexture(font_);
    }
}

// The atlas is read once, while font_ is still null, so fonts have to be set up before the first
// Paint.
SDL_Texture* OverlayPainter::FontTexture() {
    if (font_ != nullptr) {
        return font_;
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // ABGR8888 names the packed value; on a little-endian machine its bytes lie as R, G, B, A,
    // which is what ImGui hands over.
    font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (font_ == nullptr) {
        throw SdlError::Last("cannot make the overlay's font texture");
    }
    SDL_UpdateTexture(font_, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    return font_;
}

void OverlayPainter::Paint(const ImDrawData& data) {
    SDL_Texture* const font = FontTexture();
    const ImVec2 origin = data.DisplayPos;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        const ImDrawVert* const vertices = list.VtxBuffer.Data;
        const ImDrawIdx* const indices = list.IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                continue;
            }
            // ClipRect holds two corners, not a corner and a size.
            const float left = cmd.ClipRect.x - origin.x;
            const float top = cmd.ClipRect.y - origin.y;
            const float right = cmd.ClipRect.z - origin.x;
            const float bottom = cmd.ClipRect.w - origin.y;
            if (right <= left || bottom <= top) {
                continue;
            }
            const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top),
                                static_cast<int>(std::ceil(right - left)),
                                static_cast<int>(std::ceil(bottom - top))};
            SDL_RenderSetClipRect(renderer_, &clip);
            // Every command of the overlay draws with the font atlas (its white pixel fills shapes).
            const ImDrawVert* const first = vertices + cmd.VtxOffset;
            constexpr int kStride = static_cast<int>(sizeof(ImDrawVert));
            // Indices count from the command's VtxOffset, so the vertex pointer starts there and
            // the vertex count shrinks by as much.
            SDL_RenderGeometryRaw(renderer_, font, &first->pos.x, kStride,
                                  reinterpret_cast<const SDL_Color*>(&first->col), kStride, &first->uv.x,
                                  kStride, list.VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                                  indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
                                  static_cast<int>(sizeof(ImDrawIdx)));
        }
    }
    // Lifts the clip, or later drawing would be confined to the last command's rectangle.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

} // namespace tovi

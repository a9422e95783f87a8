/*
 * Copies Dear ImGui's finished draw data into the frame's draw list, so the overlay is drawn along
 * with everything else. Each command becomes a clip rectangle plus vertices and indices, shifted
 * so the display's corner is at the origin. The font texture is made at the first paint and kept
 * until the painter is destroyed, so the device has to outlive it.
 */
#include "engine/draw/OverlayPainter.hpp"

#include "engine/draw/RenderDevice.hpp"

#include <cmath>
#include <imgui.h>
#include <stdexcept>

namespace tovi {

OverlayPainter::~OverlayPainter() {
    device_.DestroyTexture(font_);
}

// A failed creation leaves font_ at 0, so the next paint tries again.
TextureId OverlayPainter::FontTexture() {
    if (font_ != 0) {
        return font_;
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    font_ = device_.CreateTexture(width, height, pixels, width * 4);
    if (font_ == 0) {
        throw std::runtime_error("cannot make the overlay's font texture");
    }
    return font_;
}

void OverlayPainter::Paint(const ImDrawData& data, DrawList& list) {
    const TextureId font = FontTexture();
    const ImVec2 origin = data.DisplayPos;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& commands = *data.CmdLists[n];
        const ImDrawVert* const vertices = commands.VtxBuffer.Data;
        const ImDrawIdx* const indices = commands.IdxBuffer.Data;
        for (const ImDrawCmd& cmd : commands.CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) {
                continue;
            }
            const float left = cmd.ClipRect.x - origin.x;
            const float top = cmd.ClipRect.y - origin.y;
            const float right = cmd.ClipRect.z - origin.x;
            const float bottom = cmd.ClipRect.w - origin.y;
            // An empty rectangle has to stop here: passed on with a width of 0, it would mean no
            // clipping at all.
            if (right <= left || bottom <= top) {
                continue;
            }
            list.SetClip({static_cast<int>(left), static_cast<int>(top),
                          static_cast<int>(std::ceil(right - left)),
                          static_cast<int>(std::ceil(bottom - top))});
            // Every command of the overlay draws with the font atlas (its white pixel fills shapes).
            const int count = commands.VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
            uint32_t* out = nullptr;
            uint32_t base = 0;
            DrawVertex* drawn = list.AddVertices(font, count, static_cast<int>(cmd.ElemCount), out, base);
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            for (int i = 0; i < count; ++i) {
                // Packed red in the low byte.
                const ImU32 c = first[i].col;
                const Rgba8 color{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                  static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 24)};
                drawn[i] = {{first[i].pos.x - origin.x, first[i].pos.y - origin.y},
                            color,
                            {first[i].uv.x, first[i].uv.y}};
            }
            const ImDrawIdx* in = indices + cmd.IdxOffset;
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                // ImGui's indices count from the command's vertex offset, so with base 500 an
                // index of 3 becomes 503.
                out[i] = base + in[i];
            }
        }
    }
    // Leaves the list unclipped for whatever is added next; a clip left set would also make Darken
    // refuse.
    list.SetClip({});
}

} // namespace tovi

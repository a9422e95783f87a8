// Paints ImGui's draw data with one SDL_Renderer: its font atlas as a texture of that renderer,
// each command list as clipped SDL_RenderGeometry calls.
#pragma once

#include <SDL.h>

struct ImDrawData;

namespace tovi {

class OverlayPainter {
public:
    explicit OverlayPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~OverlayPainter();
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    // Raises SdlError when the font texture cannot be made.
    void Paint(const ImDrawData& data);

private:
    SDL_Texture* FontTexture();

    SDL_Renderer* renderer_;
    SDL_Texture* font_{nullptr};
};

} // namespace tovi

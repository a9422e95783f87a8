// The window's GL context through SDL: OpenGL ES 3.0, else desktop GL 3.3 core. The window must
// have been made with SDL_WINDOW_OPENGL.
#pragma once

#include "engine/gl/GlContext.hpp"

#include <SDL.h>

namespace tovi {

class SdlGlContext final : public GlContext {
public:
    // Raises SdlError when neither kind of context can be made for the window, GlError when the
    // one made lacks what drawing needs.
    explicit SdlGlContext(SDL_Window* window);
    ~SdlGlContext() override;

    // 1: wait for the display; 0: do not. False when the driver refuses.
    bool SetSwapInterval(int interval);
    void Swap();
    // The drawable's size in pixels.
    void DrawableSize(int& width, int& height) const;

private:
    void Bind() override;
    void Unbind() override;

    SDL_Window* window_;
    SDL_GLContext context_{nullptr};
};

} // namespace tovi

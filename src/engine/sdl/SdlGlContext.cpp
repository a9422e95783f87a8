/*
 * Gives a window its GL context, trying ES first and desktop core second, and supplies the SDL
 * calls with which the base class binds and unbinds it. Swap and SetSwapInterval make the context
 * current first, as SDL's swap interval belongs to the current context.
 */
#include "engine/sdl/SdlGlContext.hpp"

#include "engine/sdl/SdlError.hpp"

namespace tovi {
namespace {

SDL_GLContext MakeContext(SDL_Window* window, GlApi api) {
    const bool es = api == GlApi::Es3;
    // SDL keeps these attributes from one call to the next, so each try sets all three: ES asks
    // for 3.0, core for 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(window);
}

} // namespace

SdlGlContext::SdlGlContext(SDL_Window* window) : window_(window) {
    ReleaseCurrent();
    GlApi api = GlApi::Es3;
    context_ = MakeContext(window, api);
    if (context_ == nullptr) {
        api = GlApi::DesktopCore;
        context_ = MakeContext(window, api);
    }
    if (context_ == nullptr) {
        throw SdlError::Last("Cannot make an OpenGL ES 3.0 or GL 3.3 context for the window");
    }
    // Making it made it current.
    Adopt();
    try {
        Initialise(api);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the context has to be deleted
        // here.
        ReleaseCurrent();
        SDL_GL_DeleteContext(context_);
        throw;
    }
}

SdlGlContext::~SdlGlContext() {
    MakeCurrent();
    // Release runs while the context is current; deleting the context comes last.
    Release();
    ReleaseCurrent();
    SDL_GL_DeleteContext(context_);
}

void SdlGlContext::Bind() {
    SDL_GL_MakeCurrent(window_, context_);
}

void SdlGlContext::Unbind() {
    SDL_GL_MakeCurrent(window_, nullptr);
}

bool SdlGlContext::SetSwapInterval(int interval) {
    MakeCurrent();
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void SdlGlContext::Swap() {
    MakeCurrent();
    SDL_GL_SwapWindow(window_);
}

void SdlGlContext::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

} // namespace tovi

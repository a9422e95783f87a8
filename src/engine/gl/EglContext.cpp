/*
 * Makes a GL context that has no window and no surface, on a display looked up once per process.
 * The constructor tries the wanted API, then the other if allowed, makes the result current and
 * only then lets Initialise query it. EGL keeps its bound API per thread, so each step that makes,
 * binds or unbinds a context binds the matching API first. Shared keeps one such context for the
 * process.
 */
#include "engine/gl/EglContext.hpp"

#include "engine/gl/Gl.hpp"
#include "engine/gl/GlError.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <optional>
#include <string>

namespace tovi {
namespace {

// eglGetError also resets the thread's error, so this must run before another EGL call.
std::string EglCode() {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return code;
}

// The static keeps a failure as well as a display, so a missing platform is not searched for
// again. Contexts share the display, which is why destroying one leaves the display initialised.
EGLDisplay SurfacelessDisplay() {
    static const EGLDisplay display = [] {
        // Asked without a display, EGL lists its client extensions; null means it cannot list
        // them.
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (extensions == nullptr ||
            std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
            return EGL_NO_DISPLAY;
        }
        const auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getDisplay == nullptr) {
            return EGL_NO_DISPLAY;
        }
        EGLDisplay made = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (made == EGL_NO_DISPLAY || eglInitialize(made, &major, &minor) != EGL_TRUE) {
            return EGL_NO_DISPLAY;
        }
        return made;
    }();
    return display;
}

EGLenum ApiOf(GlApi api) {
    return api == GlApi::Es3 ? EGL_OPENGL_ES_API : EGL_OPENGL_API;
}

// Answers EGL_NO_CONTEXT instead of raising, so that the constructor can still try the other API.
EGLContext MakeContext(EGLDisplay display, GlApi api) {
    if (eglBindAPI(ApiOf(api)) != EGL_TRUE) {
        return EGL_NO_CONTEXT;
    }
    const EGLint renderable = api == GlApi::Es3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT;
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, wanted, &config, 1, &count) != EGL_TRUE || count == 0) {
        // Contexts without a configuration draw only into framebuffers, which is all we need.
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION,
                           3,
                           EGL_CONTEXT_MINOR_VERSION,
                           3,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, api == GlApi::Es3 ? es : core);
}

} // namespace

// `api` is the kind actually made, which after a fallback differs from the one asked for.
struct EglContext::Handles {
    EGLDisplay display{EGL_NO_DISPLAY};
    EGLContext context{EGL_NO_CONTEXT};
    EGLenum api{EGL_OPENGL_ES_API};
};

EglContext::EglContext(GlApi api, bool fallBack) : handles_(std::make_unique<Handles>()) {
    ReleaseCurrent();
    handles_->display = SurfacelessDisplay();
    if (handles_->display == EGL_NO_DISPLAY) {
        throw GlError("There is no EGL display without a window (Mesa's surfaceless platform)");
    }
    GlApi made = api;
    handles_->context = MakeContext(handles_->display, api);
    if (handles_->context == EGL_NO_CONTEXT && fallBack) {
        made = api == GlApi::Es3 ? GlApi::DesktopCore : GlApi::Es3;
        handles_->context = MakeContext(handles_->display, made);
    }
    if (handles_->context == EGL_NO_CONTEXT) {
        throw GlError("Cannot make an OpenGL ES 3.0 or GL 3.3 context without a window: EGL error " +
                      EglCode());
    }
    handles_->api = ApiOf(made);
    // Bind reads the display, context and API from the handles, so all three must be set by now.
    MakeCurrent();
    try {
        Initialise(made);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the EGL context is destroyed here
        // by hand.
        ReleaseCurrent();
        eglDestroyContext(handles_->display, handles_->context);
        throw;
    }
}

// The shared GL objects can be freed only while the context is current, and Bind can be called
// only while this class still exists; hence the work is done here and not in the base destructor.
EglContext::~EglContext() {
    MakeCurrent();
    Release();
    ReleaseCurrent();
    eglDestroyContext(handles_->display, handles_->context);
}

// With no surface there is no default framebuffer to draw into.
void EglContext::Bind() {
    eglBindAPI(handles_->api);
    eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, handles_->context);
}

void EglContext::Unbind() {
    eglBindAPI(handles_->api);
    eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// A GlError's text is kept and raised again on later calls without a new attempt.
EglContext& EglContext::Shared() {
    static std::optional<std::string> failure;
    // Kept to the very end, never torn down: at exit the driver's threads simply stop with the
    // process, and nothing of the driver runs while the process's last checks look at threads.
    static EglContext* shared = nullptr;
    if (shared == nullptr) {
        if (failure) {
            throw GlError(*failure);
        }
        try {
            shared = std::make_unique<EglContext>().release();
        } catch (const GlError& e) {
            failure = e.what();
            throw;
        }
    }
    return *shared;
}

} // namespace tovi

// A GL context without a window, through EGL on Mesa's surfaceless platform (the software
// rasteriser where there is no GPU): OpenGL ES 3.0, or desktop GL 3.3 core where ES is not
// offered. Headless pictures draw into framebuffers of their own on it.
#pragma once

#include "engine/gl/GlContext.hpp"

#include <memory>

namespace tovi {

class EglContext final : public GlContext {
public:
    // api: the kind wanted; with fallBack, the other kind when that one is not offered. Raises
    // GlError when there is no EGL, no surfaceless platform or no context of a kind allowed.
    explicit EglContext(GlApi api = GlApi::Es3, bool fallBack = true);
    ~EglContext() override;

    // The context every headless renderer of the process shares (so their textures and working
    // images are one another's), made on first use and kept until the process ends. Raises
    // GlError, the same every time, when it cannot be made.
    static EglContext& Shared();

private:
    void Bind() override;
    void Unbind() override;

    struct Handles;
    std::unique_ptr<Handles> handles_;
};

} // namespace tovi

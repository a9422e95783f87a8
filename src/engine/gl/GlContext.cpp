/*
 * Tracks the current context of each thread in a thread-local pointer and calls the derived
 * class's Bind and Unbind only when that changes. A derived class calls Initialise once its
 * context is current, and Release before its own destructor ends, since Bind is pure virtual here.
 */
#include "engine/gl/GlContext.hpp"

#include "engine/gl/Gl.hpp"
#include "engine/gl/GlError.hpp"
#include "engine/gl/GlProcessor.hpp"
#include "engine/gl/GlPrograms.hpp"

#include <string_view>

namespace tovi {
namespace {

// glGetString may answer null; the empty string lets Initialise notice it.
std::string Text(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

// Asks by index, as a core profile no longer offers the single extension string.
bool HasExtension(std::string_view wanted) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && wanted == name) {
            return true;
        }
    }
    return false;
}

thread_local GlContext* current = nullptr;

} // namespace

GlContext::GlContext() = default;

void GlContext::MakeCurrent() {
    if (current != this) {
        // A GL context can be current on one thread at a time, so the keeper's thread must let go
        // before Bind.
        if (keeper_ != nullptr && !keeper_->onItsThread()) {
            keeper_->Lend();
        }
        ReleaseCurrent();
        Bind();
        current = this;
    }
}

void GlContext::ReleaseCurrent() {
    if (current != nullptr) {
        current->Unbind();
        current = nullptr;
    }
}

bool GlContext::isCurrent() const {
    return current == this;
}

// Only records the context; it neither binds it nor unbinds another.
void GlContext::Adopt() {
    current = this;
}

GlContext::~GlContext() {
    if (current == this) {
        current = nullptr;
    }
    *alive_ = false;
    // Still set when Release did not run, as when making the context failed late.
    if (processor_) {
        processor_->Retire();
    }
}

void GlContext::Initialise(GlApi api) {
    api_ = api;
    const std::string version = Text(GL_VERSION);
    if (version.empty()) {
        throw GlError("The GL context answers nothing");
    }
    description_ = version + " (" + Text(GL_RENDERER) + ")";
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureSize_ = size > 0 ? size : 2048;
    const bool desktop = api == GlApi::DesktopCore;
    floatTargets_ = desktop || HasExtension("GL_EXT_color_buffer_float");
    floatFiltering_ = desktop || HasExtension("GL_OES_texture_float_linear");
    programs_ = std::make_unique<GlPrograms>(api);
    processor_ = std::make_shared<GlProcessor>(*this);
}

void GlContext::Release() {
    if (processor_) {
        processor_->Retire();
    }
    processor_.reset();
    programs_.reset();
    *alive_ = false;
}

} // namespace tovi

/*
 * Keeps working images on the graphics card, makes them from pictures or empty, blurs or copies
 * one into another with a shader, and reads them back as floats. Both Make calls make the context
 * current and then build the image, which holds its processor by shared pointer, so the processor
 * outlives its images. The context may go earlier: the processor is then retired and refuses new
 * images, while images consult a shared flag before touching GL. Work on an image binds its
 * framebuffer and leaves framebuffer 0 bound afterwards.
 */
#include "engine/gl/GlProcessor.hpp"

#include "engine/gl/GlContext.hpp"
#include "engine/gl/GlPrograms.hpp"

#include <algorithm>
#include <stdexcept>

namespace tovi {

// The context must already be current. The base class takes *processor before owner_ moves the
// pointer away, an order fixed by the language since bases are initialised first. Null pixels mean
// a transparent black image; otherwise they hold width x height x 4 floats.
GlImage::GlImage(std::shared_ptr<GlProcessor> processor, GlContext& context, int width, int height,
                 WorkingFormat format, const float* pixels)
    : WorkingImage(*processor, width, height, format), owner_(std::move(processor)), context_(context),
      alive_(context.alive()), float_(format == WorkingFormat::RgbaFloat && context.floatTargets()) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // float_ needs both the wanted format and a context able to draw into floats, so an image
    // asked for as RgbaFloat may still hold bytes. ReadFloats goes by this same flag.
    if (float_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, pixels);
    } else {
        std::vector<uint8_t> bytes;
        if (pixels != nullptr) {
            bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            for (size_t i = 0; i < bytes.size(); ++i) {
                bytes[i] = Byte(pixels[i]);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     bytes.empty() ? nullptr : bytes.data());
    }
    // The blur reads texel by texel; shown on screen they are sampled like pictures where the
    // context can filter floats.
    const GLint filter = !float_ || context.floatFiltering() ? GL_LINEAR : GL_NEAREST;
    // Neither filter uses mipmaps, which matters because only level 0 exists and GL's default
    // minifying filter would leave the texture incomplete. A float texture set to GL_LINEAR
    // without float filtering would be incomplete too.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    // Storage given without pixels has undefined contents, so it is cleared by drawing. A scissor
    // left on by earlier drawing would limit the clear to its rectangle.
    if (pixels == nullptr) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The flag is shared with the context and can be read after the context is gone, unlike context_,
// which is only touched once the flag says it is alive.
GlImage::~GlImage() {
    if (*alive_) {
        context_.MakeCurrent();
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
}

// Returns four floats a pixel in the order they were uploaded, or all zeros once the context is
// gone. In an 8-bit image a byte of 51 comes back as 0.2 and 255 as 1.
std::vector<float> GlImage::ReadFloats() const {
    std::vector<float> pixels(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4, 0.0f);
    if (!*alive_) {
        return pixels;
    }
    const_cast<GlContext&>(context_).MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (float_) {
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_FLOAT, pixels.data());
    } else {
        std::vector<uint8_t> bytes(pixels.size());
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        for (size_t i = 0; i < bytes.size(); ++i) {
            pixels[i] = static_cast<float>(bytes[i]) * (1.0f / 255.0f);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

GlProcessor::GlProcessor(GlContext& context) : context_(context) {
    Register(this);
}

GlProcessor::~GlProcessor() {
    Retire();
}

// May be called repeatedly: the flag lets Unregister run once, though the destructor calls this
// again after an earlier retirement.
void GlProcessor::Retire() {
    if (!retired_) {
        Unregister(this);
        retired_ = true;
    }
}

// Sizes below 1 become 1 before the picture is averaged down to them, so the pixel count matches
// the texture. shared_from_this needs the processor itself to be held by a shared pointer.
std::shared_ptr<WorkingImage> GlProcessor::Make(const Image& picture, int width, int height,
                                                WorkingFormat format) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const std::vector<float> pixels = AveragedPixels(picture, width, height);
    if (retired_) {
        throw std::logic_error("a working image asked of a GL context that is gone");
    }
    context_.MakeCurrent();
    return std::make_shared<GlImage>(shared_from_this(), context_, width, height, format, pixels.data());
}

std::shared_ptr<WorkingImage> GlProcessor::Make(int width, int height, WorkingFormat format) {
    if (retired_) {
        throw std::logic_error("a working image asked of a GL context that is gone");
    }
    context_.MakeCurrent();
    return std::make_shared<GlImage>(shared_from_this(), context_, std::max(width, 1), std::max(height, 1),
                                     format, nullptr);
}

// Averages along one axis: pass 0 along rows, any other pass along columns, so a full box takes
// two calls. Radius 2 averages 5 texels. Source and target must be different images, since GL
// leaves reading a texture while drawing into it undefined. Images of another processor throw even
// after retirement; otherwise a retired processor leaves the target as it was.
void GlProcessor::BoxBlur(int pass, int radius, const WorkingImage& source, WorkingImage& target) {
    if (&source.processor() != this || &target.processor() != this) {
        throw std::logic_error("a working image went to a processor that did not make it");
    }
    const auto& in = static_cast<const GlImage&>(source);
    auto& out = static_cast<GlImage&>(target);
    if (retired_) {
        return;
    }
    context_.MakeCurrent();
    const BlurProgram& blur = context_.programs().blur();
    glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer());
    glViewport(0, 0, out.width(), out.height());
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(blur.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, in.texture());
    glUniform1i(blur.source, 0);
    glUniform2i(blur.direction, pass == 0 ? 1 : 0, pass == 0 ? 0 : 1);
    glUniform1i(blur.radius, std::max(radius, 0));
    context_.programs().DrawFullScreen();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.Touch();
}

// With radius 0 the shader reads one texel and divides by 1. Texels are fetched by position, so
// nothing is scaled: a larger target repeats the source's last row and column.
void GlProcessor::Copy(const WorkingImage& source, WorkingImage& target) {
    BoxBlur(0, 0, source, target);
}

// The identity check comes first because the cast is only valid for images made here.
GLuint GlProcessor::TextureOf(const WorkingImage& image) const {
    return &image.processor() == this ? static_cast<const GlImage&>(image).texture() : 0;
}

} // namespace tovi

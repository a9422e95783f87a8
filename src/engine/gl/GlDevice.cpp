/*
 * Turns a frame's draw list into GL calls, aimed at the window or at one of several off-screen
 * pictures. Draw uploads the geometry, then draws the batches straight into the output or, when
 * effects run, through two textures that take turns as source and target. Draw makes the context
 * current, and Upload, Ensure, DrawBatches and RunEffect rely on that. Rows and clips count from
 * the top on the caller's side and from the bottom in GL, so clips are flipped when set and
 * pictures when read.
 */
#include "engine/gl/GlDevice.hpp"

#include "engine/Log.hpp"
#include "engine/gl/Gl.hpp"
#include "engine/gl/GlProcessor.hpp"
#include "engine/gl/GlPrograms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace tovi {

// The vertex array records the attribute layout and the index buffer, so later calls need only
// bind it. `traits_.name` points into the context's description, so it is valid only as long as
// the context.
GlDevice::GlDevice(GlContext& context, Output output, int pictures) : context_(context), output_(output) {
    context_.MakeCurrent();
    traits_.name = context_.description().c_str();
    traits_.shaders = true;
    traits_.softwareRasteriser = false;
    traits_.maxTextureSize = context_.maxTextureSize();
    // At least one picture is made, so index 0 exists; for a window the list stays empty.
    if (output_ == Output::Pictures) {
        pictures_.resize(static_cast<size_t>(std::max(pictures, 1)));
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // This binding belongs to the vertex array bound above; made before it, the array would have
    // no index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(DrawVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised: a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    glBindVertexArray(0);
    glGenFramebuffers(1, &scratch_);
    chartOnly_.reserve(16);
    global_.reserve(16);
}

GlDevice::~GlDevice() {
    // The objects went with their context, and their names mean nothing in another one.
    if (!*context_.alive()) {
        return;
    }
    context_.MakeCurrent();
    for (Target& target : pictures_) {
        Free(target);
    }
    Free(passes_[0]);
    Free(passes_[1]);
    glDeleteFramebuffers(1, &scratch_);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &vertexArray_);
}

// `pitch` is in bytes and GL's row length in pixels of four bytes: a pitch of 1040 gives rows of
// 260 pixels, of which `width` are read. Null pixels give a transparent texture. The answer 0
// stands for no texture, which UpdateTexture and DestroyTexture skip.
TextureId GlDevice::CreateTexture(int width, int height, const uint8_t* pixels, int pitch) {
    if (width <= 0 || height <= 0 || width > traits_.maxTextureSize || height > traits_.maxTextureSize) {
        Log::Warning("Cannot draw a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     ": larger than " + std::to_string(traits_.maxTextureSize) + " pixels a side");
        return 0;
    }
    context_.MakeCurrent();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels != nullptr ? pitch / 4 : 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The row length is context-wide state; left set, it would skew the next upload that expects
    // tight rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        Log::Warning("Cannot draw a picture of " + std::to_string(width) + " x " + std::to_string(height));
        return 0;
    }
    if (pixels == nullptr) {
        // Cleared through a framebuffer: a texture made without pixels holds anything.
        glBindFramebuffer(GL_FRAMEBUFFER, scratch_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // glClear obeys the scissor, so one left on would leave part of the texture uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Detached so that the scratch framebuffer does not keep the texture's storage alive after
        // it is deleted.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return texture;
}

// The rectangle must lie inside the texture, or GL refuses the whole update. `pixels` points at
// the rectangle's first pixel, not at the whole picture's.
void GlDevice::UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels,
                             int pitch) {
    if (texture == 0 || width <= 0 || height <= 0) {
        return;
    }
    context_.MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlDevice::DestroyTexture(TextureId texture) {
    // Checked before MakeCurrent, so a texture may be given back after its context has gone.
    if (texture != 0 && *context_.alive()) {
        context_.MakeCurrent();
        const GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

TextureId GlDevice::TextureOf(const WorkingImage& image) {
    return context_.processor().TextureOf(image);
}

// Resetting the target makes a second Free harmless and tells Ensure to build it anew.
void GlDevice::Free(Target& target) {
    if (target.framebuffer != 0) {
        glDeleteFramebuffers(1, &target.framebuffer);
    }
    if (target.texture != 0) {
        glDeleteTextures(1, &target.texture);
    }
    if (target.renderbuffer != 0) {
        glDeleteRenderbuffers(1, &target.renderbuffer);
    }
    target = Target{};
}

// Rebuilds only when the size changes. `sampled` is not compared, so a given target must be asked
// for the same way each time, as Draw does. A rebuild leaves the new framebuffer bound and its
// contents undefined, so the caller has to bind and clear.
void GlDevice::Ensure(Target& target, int width, int height, bool sampled) {
    if (target.framebuffer != 0 && target.width == width && target.height == height) {
        return;
    }
    Free(target);
    target.width = width;
    target.height = height;
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // Effects read the passes as textures. Pictures are only copied out with glReadPixels, for
    // which a renderbuffer is enough.
    if (sampled) {
        glGenTextures(1, &target.texture);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    } else {
        glGenRenderbuffers(1, &target.renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.renderbuffer);
    }
}

// Framebuffer 0 is the window's. A picture has 0 as well until Ensure makes it, so Draw calls
// Ensure first.
unsigned GlDevice::OutputFramebuffer() const {
    return output_ == Output::Window ? 0 : pictures_[static_cast<size_t>(picture_)].framebuffer;
}

void GlDevice::SetPicture(int index) {
    // Not while a render thread draws into the one before.
    context_.MakeCurrent();
    picture_ = std::clamp(index, 0, static_cast<int>(pictures_.size()) - 1);
}

void GlDevice::Upload(const DrawList& list) {
    glBindVertexArray(vertexArray_);
    const size_t vertexBytes = list.vertices().size() * sizeof(DrawVertex);
    const size_t indexBytes = list.indices().size() * sizeof(uint32_t);
    // Storage grows to the largest frame and is given anew each frame, so the driver never waits
    // for the frame before to finish with it.
    vertexCapacity_ = std::max(vertexCapacity_, vertexBytes);
    indexCapacity_ = std::max(indexCapacity_, indexBytes);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    // Allocates the full capacity but fills only this frame's part: after a 3 MB frame, a 1 MB one
    // still gets 3 MB of storage. The rest stays undefined, and this frame's indices must not
    // reach it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), list.vertices().data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), list.indices().data());
}

// Draws the batches from `from` up to but not including `to` into whatever framebuffer is bound.
// Their order is kept, since later ones cover earlier ones, and GL state is touched only where a
// batch differs from the one before.
void GlDevice::DrawBatches(const DrawList& list, int from, int to, int width, int height) {
    const auto& batches = list.batches();
    to = std::min(to, static_cast<int>(batches.size()));
    if (from >= to) {
        return;
    }
    const SpriteProgram& plain = context_.programs().plain();
    glUseProgram(plain.program);
    // Clip space is 2 units across, so at width 1000 a pixel is 0.002 units. Uniforms belong to a
    // program, so each of the two needs its own copy, set while it is in use.
    glUniform2f(plain.toClip, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
    const SpriteProgram& sprite = context_.programs().sprite();
    glUseProgram(sprite.program);
    glUniform2f(sprite.toClip, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
    glUniform1i(sprite.picture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: alpha 0.5 over 1 gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SCISSOR_TEST);
    ClipRect clip;
    TextureId bound = 0;
    // These two mirror the state just set, blending on and the sprite program in use; if they
    // disagreed with GL, the first batch could be drawn wrongly.
    bool blending = true;
    bool textured = true;
    for (int i = from; i < to; ++i) {
        const DrawBatch& batch = batches[static_cast<size_t>(i)];
        if (batch.indexCount == 0) {
            continue;
        }
        // Equal means out of step: an opaque batch while blending is on, or a blended one while it
        // is off. The test on `plain` below works the same way.
        if (batch.opaque == blending) {
            blending = !batch.opaque;
            if (blending) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
        }
        if (batch.clip != clip) {
            clip = batch.clip;
            if (clip.width > 0) {
                glEnable(GL_SCISSOR_TEST);
                // The scissor box is placed by its bottom edge: at height 1080, a clip at y 100
                // that is 200 high starts at 1080 - 100 - 200 = 780.
                glScissor(clip.x, height - clip.y - clip.height, clip.width, clip.height);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        if (batch.plain == textured) {
            textured = !batch.plain;
            glUseProgram(textured ? sprite.program : plain.program);
        }
        if (batch.texture != bound) {
            bound = batch.texture;
            glBindTexture(GL_TEXTURE_2D, bound);
        }
        // With an index buffer bound, the last argument is a byte offset and not an address:
        // firstIndex 6 becomes 24.
        glDrawElements(
            GL_TRIANGLES, batch.indexCount, GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
}

// Source and target must differ, as reading a texture while drawing into it is undefined. Without
// a built shader it returns before touching GL state; Draw has already left such effects out and
// ignores the answer.
bool GlDevice::RunEffect(const ScreenEffect& effect, const Target& source, const Target& target,
                         const FrameDrawing& frame) {
    const EffectPass* pass =
        effect.program != nullptr ? context_.programs().Effect(*effect.program) : nullptr;
    if (pass == nullptr) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    // The shader's output replaces the target, alpha included; blending would mix in what an
    // earlier pass left there.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(pass->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture);
    glUniform1i(pass->screenTexture, 0);
    glUniform2f(pass->screenSize, static_cast<float>(frame.width), static_cast<float>(frame.height));
    glUniform1f(pass->time, static_cast<float>(frame.effectTime));
    const std::vector<EffectParameter>& parameters = effect.program->parameters;
    // Values match parameters by position. If there are fewer values, the remaining uniforms keep
    // what the program last held.
    for (size_t i = 0; i < parameters.size() && i < effect.values.size(); ++i) {
        const GLint at = pass->parameters[i];
        // GL gives location -1 for a uniform the shader lacks or does not use.
        if (at < 0) {
            continue;
        }
        const std::array<float, 4>& v = effect.values[i];
        switch (parameters[i].type) {
        case EffectUniformType::Float:
            glUniform1f(at, v[0]);
            break;
        case EffectUniformType::Int:
            // Rounded, as a value of 2.9999 would be cut to 2 by a plain cast.
            glUniform1i(at, static_cast<GLint>(std::lround(v[0])));
            break;
        case EffectUniformType::Vec2:
            glUniform2f(at, v[0], v[1]);
            break;
        case EffectUniformType::Vec4:
            glUniform4f(at, v[0], v[1], v[2], v[3]);
            break;
        }
    }
    context_.programs().DrawFullScreen();
    return true;
}

// The batches fall into three ranges: up to chartEnd, on to hudEnd, and the rest. Chart-only
// effects see the first, global effects the first two, and the last is drawn after all effects.
void GlDevice::Draw(const FrameDrawing& frame) {
    context_.MakeCurrent();
    const DrawList& list = *frame.list;
    // Kept at 1 or more because DrawBatches divides by both and the targets need a real size.
    const int width = std::max(frame.width, 1);
    const int height = std::max(frame.height, 1);
    if (output_ == Output::Pictures) {
        Ensure(pictures_[static_cast<size_t>(picture_)], width, height, false);
    }
    Upload(list);
    const float r = static_cast<float>(frame.clear.r) / 255.0f;
    const float g = static_cast<float>(frame.clear.g) / 255.0f;
    const float b = static_cast<float>(frame.clear.b) / 255.0f;
    const int end = static_cast<int>(list.batches().size());

    // The effects whose shaders build, in order: the chart-only ones run before the display is
    // drawn, the global ones after it.
    chartOnly_.clear();
    // Both lists hold pointers into frame.effects, so they are good for this call only; being
    // members, they reuse their storage between frames.
    global_.clear();
    for (const ScreenEffect& effect : frame.effects) {
        if (effect.program != nullptr && context_.programs().Effect(*effect.program) != nullptr) {
            (effect.global ? global_ : chartOnly_).push_back(&effect);
        }
    }
    const auto bind = [&](unsigned framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
    };
    // Without effects the two pass textures are neither made nor used.
    if (chartOnly_.empty() && global_.empty()) {
        bind(OutputFramebuffer());
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawBatches(list, 0, end, width, height);
        glBindVertexArray(0);
        return;
    }

    Ensure(passes_[0], width, height, true);
    Ensure(passes_[1], width, height, true);
    // Borrows the output's framebuffer so that RunEffect can take it as a target. It owns nothing
    // and must not be passed to Free.
    Target output;
    output.framebuffer = OutputFramebuffer();
    output.width = width;
    output.height = height;
    // Index of the pass that holds the picture so far; the other is free to be written.
    int current = 0;
    bind(passes_[current].framebuffer);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Back and forth between the two targets; the frame's very last effect writes straight into
    // the output, and what is left is drawn over it there.
    const auto chain = [&](const std::vector<const ScreenEffect*>& passes, bool last) {
        for (size_t i = 0; i < passes.size(); ++i) {
            // Three effects with `last` set run from pass 0 to 1, from 1 to 0, then from 0 to the
            // output. `current` stays put after that final step, as the result is in neither pass.
            const bool intoOutput = last && i + 1 == passes.size();
            RunEffect(*passes[i], passes_[current], intoOutput ? output : passes_[1 - current], frame);
            if (!intoOutput) {
                current = 1 - current;
            }
        }
    };
    if (!chartOnly_.empty()) {
        DrawBatches(list, 0, frame.chartEnd, width, height);
        chain(chartOnly_, global_.empty());
        // RunEffect leaves its own target and blending state set, so the target is bound again.
        // With no global effects the chain has already ended in the output; otherwise the picture
        // is in the current pass.
        bind(global_.empty() ? output.framebuffer : passes_[current].framebuffer);
        DrawBatches(list, frame.chartEnd, frame.hudEnd, width, height);
    } else {
        // Reached only with global effects present, so the picture stays in the pass for them to
        // read.
        DrawBatches(list, 0, frame.hudEnd, width, height);
    }
    if (!global_.empty()) {
        chain(global_, true);
    }
    // Bound without a clear, which would wipe what the last effect wrote.
    bind(output.framebuffer);
    DrawBatches(list, frame.hudEnd, end, width, height);
    glBindVertexArray(0);
}

// Hands the queued commands to the driver without waiting for them to complete; Finish does wait.
void GlDevice::Flush() {
    context_.MakeCurrent();
    glFlush();
}

void GlDevice::Finish() {
    context_.MakeCurrent();
    glFinish();
}

// A picture that has not been drawn yet has no framebuffer, and `pixels` is then left as it was.
// The buffer must hold the size of the last Draw into that picture, which is not passed in here.
void GlDevice::ReadPicture(int index, uint8_t* pixels, int pitch, bool bottomFirst) {
    if (output_ != Output::Pictures) {
        return;
    }
    // Before reading the target: a render thread may be drawing (and making) it.
    context_.MakeCurrent();
    const Target& target =
        pictures_[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(pictures_.size()) - 1))];
    if (target.framebuffer != 0) {
        Read(target.framebuffer, target.width, target.height, pixels, pitch, bottomFirst);
    }
}

// The window's framebuffer has no size recorded here, so the caller gives it.
void GlDevice::ReadWindow(int width, int height, uint8_t* pixels, int pitch) {
    if (output_ == Output::Window) {
        Read(0, width, height, pixels, pitch, false);
    }
}

void GlDevice::Read(unsigned framebuffer, int width, int height, uint8_t* pixels, int pitch,
                    bool bottomFirst) {
    context_.MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // As with uploads, the row length is in pixels, and it is reset afterwards for other readers.
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    // GL's rows count from the bottom.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (bottomFirst) {
        return;
    }
    // Turns the picture over in place by swapping rows from both ends: of 5 rows, 0 swaps with 4
    // and 1 with 3, and row 2 stays. Only width * 4 bytes move, so padding within the pitch is
    // untouched.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + static_cast<ptrdiff_t>(top) * pitch;
        uint8_t* b = pixels + static_cast<ptrdiff_t>(bottom) * pitch;
        std::memcpy(row.data(), a, row.size());
        std::memcpy(a, b, row.size());
        std::memcpy(b, row.data(), row.size());
    }
}

} // namespace tovi

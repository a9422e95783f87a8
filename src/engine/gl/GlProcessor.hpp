// Working images as render targets of a GL context: float RGBA textures (8-bit where the context
// cannot draw into floats, or where asked) with a framebuffer each, blurred by a fragment
// shader. Rows are kept as the picture's (the top first), so what reads them back or draws them
// needs no turning.
#pragma once

#include "engine/draw/WorkingImage.hpp"
#include "engine/gl/Gl.hpp"

#include <memory>

namespace tovi {

class GlContext;
class GlProcessor;

class GlImage final : public WorkingImage {
public:
    GlImage(std::shared_ptr<GlProcessor> processor, GlContext& context, int width, int height,
            WorkingFormat format, const float* pixels);
    ~GlImage() override;

    std::vector<float> ReadFloats() const override;

    GLuint texture() const { return texture_; }
    GLuint framebuffer() const { return framebuffer_; }
    const GlContext& context() const { return context_; }

private:
    // Kept while the image lives; the context may go first.
    std::shared_ptr<GlProcessor> owner_;
    GlContext& context_;
    std::shared_ptr<const bool> alive_;
    GLuint texture_{0};
    GLuint framebuffer_{0};
    bool float_{false};
};

class GlProcessor final : public ImageProcessor, public std::enable_shared_from_this<GlProcessor> {
public:
    explicit GlProcessor(GlContext& context);
    ~GlProcessor() override;
    GlProcessor(const GlProcessor&) = delete;
    GlProcessor& operator=(const GlProcessor&) = delete;

    std::shared_ptr<WorkingImage> Make(const Image& picture, int width, int height,
                                       WorkingFormat format) override;
    std::shared_ptr<WorkingImage> Make(int width, int height, WorkingFormat format) override;
    void BoxBlur(int pass, int radius, const WorkingImage& source, WorkingImage& target) override;
    void Copy(const WorkingImage& source, WorkingImage& target) override;

    // The image's texture when this processor made it, else 0.
    GLuint TextureOf(const WorkingImage& image) const;
    // The context is going: no longer current, and its images' passes do nothing.
    void Retire();

private:
    GlContext& context_;
    bool retired_{false};
};

} // namespace tovi

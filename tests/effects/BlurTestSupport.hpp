// Pictures and a recording blur shader for the blur tests.
#pragma once

#include "effects/BlurShader.hpp"
#include "effects/TextureBlur.hpp"
#include "engine/Image.hpp"
#include "engine/Time.hpp"

#include <memory>
#include <vector>

namespace tovi::testing {

// A black picture with one white pixel at (x, y).
inline std::shared_ptr<Image> Dot(int width, int height, int x, int y) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < image->pixels.size(); i += 4) {
        image->pixels[i] = 255;
    }
    uint8_t* p = image->pixels.data() +
                 (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    p[0] = p[1] = p[2] = 255;
    return image;
}

struct PassRecord {
    int pass;
    float blurSize;
    double time;
};

// Every pass the recording shader ran, with the game time it ran at.
inline std::vector<PassRecord>& RecordedPasses() {
    static std::vector<PassRecord> passes;
    return passes;
}

// Copies the picture and notes the pass; set as the blur shader, with the material rebuilt.
inline const BlurShader& RecordingShader() {
    static const BlurShader shader{
        "Test/Recording", 2, [](int pass, const RenderTexture& source, RenderTexture& target, float size) {
            RecordedPasses().push_back({pass, size, Time::time()});
            source.image->processor().Copy(*source.image, *target.image);
        }};
    return shader;
}

// Puts the built-in shader back for the next test.
struct ShaderScope {
    explicit ShaderScope(const BlurShader* shader) {
        TextureBlur::blurShader = shader;
        TextureBlur::DestroyMaterial();
        RecordedPasses().clear();
    }
    ~ShaderScope() {
        TextureBlur::blurShader = nullptr;
        TextureBlur::DestroyMaterial();
    }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;
};

} // namespace tovi::testing

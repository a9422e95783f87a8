/*
 * Builds the renderer's own programs at once and chart effects when first asked for, looking up
 * each program's uniform locations a single time. A failure in an own program throws, while a
 * failing effect is logged and remembered as null so that drawing goes on without it. Full-screen
 * passes share one square, whose vertex array reads attribute 0, the location BuildProgram gives
 * to position. Construction, use and destruction all issue GL calls and so need the context
 * current.
 */
#include "engine/gl/GlPrograms.hpp"

#include "engine/Log.hpp"
#include "engine/gl/BuiltinEffects.hpp"
#include "engine/gl/EffectSource.hpp"
#include "engine/gl/GlError.hpp"
#include "engine/gl/GlShader.hpp"

namespace tovi {
namespace {

// Turns pixels counted from the top left into clip space, flipping y. With a target 800 wide
// toClip.x is 0.0025, so x = 0 gives -1, 400 gives 0 and 800 gives 1; y = 0 gives 1, the upper
// edge in clip space.
constexpr std::string_view kSpriteVertex = R"(
in vec2 position;
in vec4 color;
in vec2 texCoord;
uniform vec2 toClip;
out vec4 tint;
out vec2 at;
void main() {
    tint = color;
    at = texCoord;
    gl_Position = vec4(position.x * toClip.x - 1.0, 1.0 - position.y * toClip.y, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, so white leaves the picture unchanged and the
// colour's alpha fades it.
constexpr std::string_view kSpriteFragment = R"(
uniform sampler2D picture;
in vec4 tint;
in vec2 at;
out vec4 fragColor;
void main() {
    fragColor = texture(picture, at) * tint;
}
)";

// After the sprite vertex shader: its colours alone.
constexpr std::string_view kPlainFragment = R"(
in vec4 tint;
out vec4 fragColor;
void main() {
    fragColor = tint;
}
)";

// No texture coordinates are passed on: the blur works out its texel from gl_FragCoord, which is
// why its viewport must start at 0, 0 and match the target's size.
constexpr std::string_view kSquareVertex = R"(
in vec2 position;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// A box of radius texels either side along direction, edges clamped; radius 0 copies.
constexpr std::string_view kBlurFragment = R"(
uniform sampler2D source;
uniform ivec2 direction;
uniform int radius;
out vec4 fragColor;
void main() {
    ivec2 last = textureSize(source, 0) - 1;
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = -radius; i <= radius; ++i) {
        sum += texelFetch(source, clamp(here + direction * i, ivec2(0), last), 0);
    }
    fragColor = sum / float(2 * radius + 1);
}
)";

// Adds the preamble for the context's kind of GL to both texts, and throws with the driver's log
// rather than return 0.
GLuint Build(GlApi api, std::string_view vertex, std::string_view fragment, const char* what) {
    const bool desktop = api == GlApi::DesktopCore;
    const ShaderBuild build = BuildProgram(WithPreamble(desktop, vertex), WithPreamble(desktop, fragment));
    if (build.program == 0) {
        throw GlError(std::string("The renderer's ") + what + " shader does not build", build.log);
    }
    return build.program;
}

} // namespace

// A uniform the linked program does not use has location -1, and GL ignores values set there. The
// plain program has no picture sampler, so its picture stays -1.
GlPrograms::GlPrograms(GlApi api) : api_(api) {
    sprite_.program = Build(api, kSpriteVertex, kSpriteFragment, "sprite");
    sprite_.toClip = glGetUniformLocation(sprite_.program, "toClip");
    sprite_.picture = glGetUniformLocation(sprite_.program, "picture");
    plain_.program = Build(api, kSpriteVertex, kPlainFragment, "plain shape");
    plain_.toClip = glGetUniformLocation(plain_.program, "toClip");
    blur_.program = Build(api, kSquareVertex, kBlurFragment, "blur");
    blur_.source = glGetUniformLocation(blur_.program, "source");
    blur_.direction = glGetUniformLocation(blur_.program, "direction");
    blur_.radius = glGetUniformLocation(blur_.program, "radius");

    // Two triangles over the target.
    constexpr float kSquare[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &square_);
    glBindVertexArray(square_);
    glGenBuffers(1, &squareVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, squareVertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kSquare, kSquare, GL_STATIC_DRAW);
    // The enabled attribute and its buffer are recorded in the bound vertex array, so
    // DrawFullScreen only has to bind that array.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

GlPrograms::~GlPrograms() {
    for (auto& [id, pass] : effects_) {
        // Effects that did not build are kept as null entries and have no program to delete.
        if (pass) {
            glDeleteProgram(pass->program);
        }
    }
    glDeleteProgram(sprite_.program);
    glDeleteProgram(plain_.program);
    glDeleteProgram(blur_.program);
    glDeleteBuffers(1, &squareVertices_);
    glDeleteVertexArrays(1, &square_);
}

// The caller binds the program, framebuffer and viewport first. The square's vertex array stays
// bound afterwards, so other drawing must bind its own.
void GlPrograms::DrawFullScreen() const {
    glBindVertexArray(square_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Found by id alone: a changed source under an id already seen still gets the earlier result, null
// included. The pointer belongs to this object and lasts as long as it does.
const EffectPass* GlPrograms::Effect(const EffectProgram& effect) {
    if (const auto it = effects_.find(effect.id); it != effects_.end()) {
        return it->second.get();
    }
    // The empty entry goes in before anything can fail, so both early returns leave a null behind.
    // The next call finds it and neither compiles nor warns again.
    std::unique_ptr<EffectPass>& slot = effects_[effect.id];
    const std::string_view source = effect.builtin ? BuiltinEffectSource(effect.name) : effect.source;
    if (source.empty()) {
        Log::Warning("Chart effect " + effect.name + ": there is no such shader; the effect is left out");
        return nullptr;
    }
    const ShaderBuild build = BuildProgram(EffectVertexFor(api_), EffectFragmentFor(api_, source));
    if (build.program == 0) {
        Log::Warning("Chart effect " + effect.name + " does not build: " + FirstErrorLine(build.log) +
                     "; the effect is left out");
        return nullptr;
    }
    auto pass = std::make_unique<EffectPass>();
    pass->program = build.program;
    pass->screenTexture = glGetUniformLocation(build.program, "screenTexture");
    pass->screenSize = glGetUniformLocation(build.program, "screenSize");
    pass->time = glGetUniformLocation(build.program, "time");
    // Locations keep the order of effect.parameters, with -1 holding the place of an unused one,
    // so the same index serves both lists.
    for (const EffectParameter& parameter : effect.parameters) {
        pass->parameters.push_back(glGetUniformLocation(build.program, parameter.name.c_str()));
    }
    slot = std::move(pass);
    return slot.get();
}

} // namespace tovi

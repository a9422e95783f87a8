/*
 * Keeps the shaders as text in two parts: one header, with the version line, the shared uniforms
 * and the `hash` function, and a body for each effect. The first lookup joins them into a static
 * table, and BuiltinEffectSource returns views into its strings, so nothing is copied per call.
 * Loops whose sample count is a uniform run to a fixed bound and break early, because GLSL 1.00
 * promises only loops with constant bounds.
 */
#include "engine/gl/BuiltinEffects.hpp"

#include <array>
#include <string>
#include <utility>

namespace tovi {
namespace {

// A shader's #version line has to come before its other code, so this text starts with it and is
// joined in front of every body. `hash` gives a repeatable value from 0 up to 1: the same point
// gives the same value.
constexpr std::string_view kHeader = R"(#version 100
precision highp float;
varying vec2 uv;
uniform sampler2D screenTexture;
uniform vec2 screenSize;
uniform float time;
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}
)";

// Red is averaged along a line away from the centre and blue along the opposite line, while green
// and alpha stay put. With sampleCount 3, t is 0, 0.5 and 1. A single sample takes t = 1, which
// avoids dividing by n - 1 = 0.
constexpr std::string_view kChromatic = R"(
uniform int sampleCount;
uniform float power;
void main() {
    vec2 offset = (uv - 0.5) * 2.0 * power;
    int n = sampleCount < 1 ? 1 : sampleCount;
    float red = 0.0;
    float blue = 0.0;
    for (int i = 0; i < 64; ++i) {
        if (i >= n) {
            break;
        }
        float t = n > 1 ? float(i) / float(n - 1) : 1.0;
        red += texture2D(screenTexture, uv + offset * t).r;
        blue += texture2D(screenTexture, uv - offset * t).b;
    }
    vec4 centre = texture2D(screenTexture, uv);
    gl_FragColor = vec4(red / float(n), centre.g, blue / float(n), centre.a);
}
)";

// The square root spreads the samples evenly over the disc's area: with size 10 the first lies
// about 1.4 pixels out and the last about 9.9. The weight makes highlights win: black counts 1,
// mid-grey 2.5 and white 13.
constexpr std::string_view kCircleBlur = R"(
uniform float size;
void main() {
    vec2 pixel = 1.0 / screenSize;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    // A spiral of samples over the disc, turned by a different angle at every pixel, so that
    // few samples make grain rather than copies of what is bright. Each sample is the one before
    // turned by the golden angle, so the loop needs no sines.
    float turn = hash(gl_FragCoord.xy) * 6.2831853;
    vec2 direction = vec2(cos(turn), sin(turn));
    mat2 golden = mat2(-0.7373688, 0.6754903, -0.6754903, -0.7373688);
    for (int i = 0; i < 24; ++i) {
        float r = sqrt((float(i) + 0.5) / 24.0) * size;
        vec4 c = texture2D(screenTexture, uv + direction * r * pixel);
        float lum = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        float w = 1.0 + 12.0 * lum * lum * lum;
        sum += c * w;
        weights += w;
        direction = golden * direction;
    }
    gl_FragColor = sum / weights;
}
)";

// The corner p = (1, 1) has dot(p, p) = 2, so power -0.1 scales it by 0.8 and shows a point inside
// the picture. Power 0.1 scales it by 1.2, beyond the picture, where `inside` turns it black.
constexpr std::string_view kFisheye = R"(
uniform float power;
void main() {
    vec2 p = (uv - 0.5) * 2.0;
    vec2 q = p * (1.0 + power * dot(p, p));
    // A lens that bulges shows its rim beyond the picture dark.
    float inside = step(abs(q.x), 1.0) * step(abs(q.y), 1.0);
    gl_FragColor = vec4(texture2D(screenTexture, q * 0.5 + 0.5).rgb * inside, 1.0);
}
)";

// All randomness hangs on `tick`, so a pattern holds for 1 / speed seconds, 0.2 at speed 5. A band
// moves at most a quarter of `power` either way, 0.075 of the width at 0.3, and about half of the
// bands move in a glitching tick.
constexpr std::string_view kGlitch = R"(
uniform float power;
uniform float rate;
uniform float speed;
uniform float blockCount;
uniform float colorRate;
void main() {
    float tick = floor(time * speed);
    float glitching = hash(vec2(tick, 3.1)) < rate ? 1.0 : 0.0;
    float band = floor(uv.y * blockCount);
    float moved = hash(vec2(band * 1.3, tick + 7.0)) < 0.5 ? 1.0 : 0.0;
    float shift = (hash(vec2(band, tick)) - 0.5) * power * 0.5 * glitching * moved;
    vec2 at = uv + vec2(shift, 0.0);
    float split = colorRate * glitching;
    vec4 c = texture2D(screenTexture, at);
    c.r = texture2D(screenTexture, at + vec2(split, 0.0)).r;
    c.b = texture2D(screenTexture, at - vec2(split, 0.0)).b;
    gl_FragColor = c;
}
)";

// The three weights add up to 1, so white stays white; factor 0 leaves the colours as they are.
constexpr std::string_view kGrayscale = R"(
uniform float factor;
void main() {
    vec4 c = texture2D(screenTexture, uv);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(grey), factor), c.a);
}
)";

// Averages four samples, each moved by at most half of `power` along each axis. Time plays no
// part, so the grain stands still while `seed` does.
constexpr std::string_view kNoise = R"(
uniform float seed;
uniform float power;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        float k = float(i);
        vec2 jitter = vec2(hash(uv * 997.0 + seed + k * 3.1), hash(uv * 991.0 + seed + k * 5.7)) - 0.5;
        sum += texture2D(screenTexture, uv + jitter * power);
    }
    gl_FragColor = sum * 0.25;
}
)";

// A cell is at least one pixel, which keeps the division by `cell` valid. With 1000 pixels across
// and size 10, uv.x 0.034 falls into cell 3 and reads its middle, 0.035.
constexpr std::string_view kPixel = R"(
uniform float size;
void main() {
    vec2 cell = max(size, 1.0) / screenSize;
    gl_FragColor = texture2D(screenTexture, (floor(uv / cell) + 0.5) * cell);
}
)";

// Samples step from the pixel towards the centre: power 0.01 and three samples read at 1, 0.99 and
// 0.98 of the distance.
constexpr std::string_view kRadialBlur = R"(
uniform float centerX;
uniform float centerY;
uniform float power;
uniform int sampleCount;
void main() {
    vec2 centre = vec2(centerX, centerY);
    vec2 d = uv - centre;
    int n = sampleCount < 1 ? 1 : sampleCount;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 64; ++i) {
        if (i >= n) {
            break;
        }
        sum += texture2D(screenTexture, centre + d * (1.0 - power * float(i)));
    }
    gl_FragColor = sum / float(n);
}
)";

// Distances are taken in screen heights so the ring is round, then divided by `aspect` to return
// to `uv`. With width 0.1 and expand 10, `bend` falls to 0 at the ring's rim, so no seam shows
// there. The test dist > 0 keeps normalize from a zero vector.
constexpr std::string_view kShockwave = R"(
uniform float progress;
uniform float centerX;
uniform float centerY;
uniform float width;
uniform float distortion;
uniform float expand;
void main() {
    vec2 aspect = vec2(screenSize.x / screenSize.y, 1.0);
    vec2 d = (uv - vec2(centerX, centerY)) * aspect;
    float dist = length(d);
    float diff = dist - progress;
    vec2 at = uv;
    if (abs(diff) <= width && dist > 0.0) {
        float bend = 1.0 - pow(abs(diff * expand), distortion);
        at = uv + normalize(d) / aspect * diff * bend;
    }
    gl_FragColor = texture2D(screenTexture, at);
}
)";

// q.x * q.y is u(1-u)v(1-v): 0 along the edges and 0.0625 in the middle, where radius 15 and
// extend 0.25 give about 0.98. The colour's alpha sets the strength; at 0 the picture is
// unchanged.
constexpr std::string_view kVignette = R"(
uniform vec4 color;
uniform float extend;
uniform float radius;
void main() {
    vec4 c = texture2D(screenTexture, uv);
    vec2 q = uv * (1.0 - uv.yx);
    float lit = clamp(pow(max(q.x * q.y * radius, 0.0), extend), 0.0, 1.0);
    gl_FragColor = vec4(mix(color.rgb, c.rgb, mix(1.0, lit, color.a)), c.a);
}
)";

// Built once, on the first call. The strings must live in static storage because callers receive
// views of them.
const std::array<std::pair<std::string_view, std::string>, 10>& Sources() {
    static const std::array<std::pair<std::string_view, std::string>, 10> sources{{
        {"chromatic", std::string(kHeader) + std::string(kChromatic)},
        {"circleBlur", std::string(kHeader) + std::string(kCircleBlur)},
        {"fisheye", std::string(kHeader) + std::string(kFisheye)},
        {"glitch", std::string(kHeader) + std::string(kGlitch)},
        {"grayscale", std::string(kHeader) + std::string(kGrayscale)},
        {"noise", std::string(kHeader) + std::string(kNoise)},
        {"pixel", std::string(kHeader) + std::string(kPixel)},
        {"radialBlur", std::string(kHeader) + std::string(kRadialBlur)},
        {"shockwave", std::string(kHeader) + std::string(kShockwave)},
        {"vignette", std::string(kHeader) + std::string(kVignette)},
    }};
    return sources;
}

} // namespace

std::string_view BuiltinEffectSource(std::string_view name) {
    // Bound by reference: a copied pair would be destroyed on return and leave the view dangling.
    for (const auto& [builtin, source] : Sources()) {
        if (builtin == name) {
            return source;
        }
    }
    return {};
}

} // namespace tovi

#include "engine/gl/EffectSource.hpp"

namespace tovi {
namespace {

constexpr std::string_view kVertex = R"(#version 100
attribute vec2 position;
varying vec2 uv;
void main() {
    uv = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every whole-word `from` in text becomes `to`.
std::string ReplaceWord(std::string text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        const bool before = at > 0 && IsNameChar(text[at - 1]);
        const bool after = at + from.size() < text.size() && IsNameChar(text[at + from.size()]);
        if (before || after) {
            at += from.size();
            continue;
        }
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Names free in GLSL 1.00 that GLSL 3.30 keeps for itself (its words and types, and `texture`,
// which 3.30 calls what 1.00 calls texture2D): a shader's own use of them takes a prefix.
constexpr std::string_view kTakenIn330[] = {
    "active",    "centroid", "common",   "filter", "flat",       "layout",     "noperspective",
    "partition", "patch",    "resource", "sample", "smooth",     "subroutine", "texture",
    "uint",      "uvec2",    "uvec3",    "uvec4",  "isampler2D", "usampler2D", "sampler2DArray"};

// GLSL 1.00 to 3.30: the #version line blanked (so lines keep their numbers), the old words
// defined as the new ones, the fragment colour an output of its own.
std::string ToDesktop(std::string_view source, bool fragment) {
    std::string body(source);
    for (const std::string_view word : kTakenIn330) {
        body = ReplaceWord(std::move(body), word, "tovi_" + std::string(word));
    }
    if (const size_t version = body.find("#version"); version != std::string::npos) {
        const size_t end = body.find('\n', version);
        body.replace(version, (end == std::string::npos ? body.size() : end) - version, "");
    }
    std::string text = "#version 330 core\n";
    text += fragment ? "#define varying in\nout vec4 tovi_FragColor;\n" : "#define varying out\n";
    text += "#define attribute in\n#define texture2D texture\n#define texture2DLod textureLod\n"
            "#define textureCube texture\n#line 1\n";
    text += fragment ? ReplaceWord(std::move(body), "gl_FragColor", "tovi_FragColor") : body;
    return text;
}

} // namespace

std::string EffectFragmentFor(GlApi api, std::string_view source) {
    return api == GlApi::Es3 ? std::string(source) : ToDesktop(source, true);
}

std::string EffectVertexFor(GlApi api) {
    return api == GlApi::Es3 ? std::string(kVertex) : ToDesktop(kVertex, false);
}

} // namespace tovi

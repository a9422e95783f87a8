/*
 * Turns a pair of shader texts into a linked program, or into program 0 and a log saying why not.
 * BuildProgram compiles the vertex shader, then the fragment shader, then links, stopping at the
 * first failure and deleting what it had made. The other helpers prepare the texts beforehand and
 * pick the telling line from the log afterwards.
 */
#include "engine/gl/GlShader.hpp"

#include <vector>

namespace tovi {
namespace {

// GL's length counts the closing zero and is 0 when there is no log. At least one zeroed character
// is kept, so the text is always terminated.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    std::string log(text.data());
    return log.empty() ? std::string("no log") : log;
}

// Returns 0 on failure, with the log filled in and the shader deleted; on success the log is
// untouched.
GLuint Compile(GLenum kind, std::string_view source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const GLchar* text = source.data();
    const auto length = static_cast<GLint>(source.size());
    // The length is passed because a string_view need not end in a zero.
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderBuild BuildProgram(std::string_view vertex, std::string_view fragment) {
    ShaderBuild build;
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, build.log);
    if (vs == 0) {
        build.log = "vertex shader: " + build.log;
        return build;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, build.log);
    if (fs == 0) {
        glDeleteShader(vs);
        return build;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at linking, so they must be bound before it. Names a shader lacks do
    // no harm, which lets one set serve every program.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "color");
    glBindAttribLocation(program, 2, "texCoord");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program, or
    // once detached.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        build.log = InfoLog(program, true);
        glDeleteProgram(program);
        return build;
    }
    build.program = program;
    return build;
}

// For "warning: a" followed by "error: b" it returns the second line. Only the spellings error and
// ERROR count; without them the first non-empty line is returned, and an empty log gives an empty
// string.
std::string FirstErrorLine(std::string_view log) {
    std::string_view first;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string_view::npos) {
            end = log.size();
        }
        const std::string_view line = log.substr(at, end - at);
        if (first.empty() && !line.empty()) {
            first = line;
        }
        if (line.find("error") != std::string_view::npos || line.find("ERROR") != std::string_view::npos) {
            return std::string(line);
        }
        at = end + 1;
    }
    return std::string(first);
}

// The version line must come first in the text. The ES text also sets a float precision, because
// ES fragment shaders have no default one.
std::string WithPreamble(bool desktop, std::string_view body) {
    std::string text = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    text += body;
    return text;
}

} // namespace tovi

// Compiling and linking the renderer's shaders. A failure keeps the driver's log, whose first
// error line names the place in the text ("0:7(12): error: ...").
#pragma once

#include "engine/gl/Gl.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct ShaderBuild {
    GLuint program{0};
    // Empty when it built.
    std::string log;
};

// Links a program of the two texts (each complete, #version line first). Attribute locations:
// position 0, color 1, uv 2.
ShaderBuild BuildProgram(std::string_view vertex, std::string_view fragment);

// The first line of a compiler's log that says error, else its first line.
std::string FirstErrorLine(std::string_view log);

// "#version 300 es" and a default float precision, or "#version 330 core", before a text of the
// renderer's own written for both.
std::string WithPreamble(bool desktop, std::string_view body);

} // namespace tovi

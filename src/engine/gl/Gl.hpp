// The GL declarations the renderer's own files use: OpenGL ES 3.0, whose calls a desktop GL 3.3
// core context answers as well (through the same dispatch library).
#pragma once

#include <GLES3/gl3.h>

#pragma once
// Building the renderer's GLSL programs: the version line and the shared blocks are prepended
// to each stage; the uniform blocks are bound to fixed binding points.
#include <string>

#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

inline constexpr GLuint FRAME_BLOCK = 0;   // binding point of the Frame uniform block
inline constexpr GLuint LIGHTS_BLOCK = 1;  // and of the Lights block (where they are)
inline constexpr GLuint LIGHT_COLORS_BLOCK = 2;  // and of their colours, which flicker

// False with the driver's message in `log` when a stage does not compile or the program does
// not link. `defines` ("#define X\n" lines) go before both stages: a program's variants.
[[nodiscard]] bool build_program(const char* vertex, const char* fragment, Program& out,
                                 std::string& log, const char* defines = "");

}  // namespace eng::gl

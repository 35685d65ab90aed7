#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Each program is a vertex and a fragment
// source; the shared blocks and functions are prepended by gl_program.cpp.
namespace eng::shaders {

// The default precisions, first in every stage; the uniform blocks follow (frame_uniforms.h).
extern const char* const PRECISION;
// The sky function and the helpers shared by every stage, after the uniform blocks.
extern const char* const COMMON;
// The grade to screen colours, shared by every fragment stage.
extern const char* const FRAGMENT_COMMON;
// Reading the frame's per-instance records, shared by every vertex stage.
extern const char* const VERTEX_COMMON;

extern const char* const MESH_VS;  // lit surfaces: opaque and transparent
extern const char* const MESH_FS;
extern const char* const DEPTH_VS;  // the sun's shadow map
extern const char* const DEPTH_FS;
extern const char* const PREPASS_VS;  // the view's depth before shading
extern const char* const COUNT_FS;    // one a fragment, for counting overdraw
extern const char* const SKY_VS;      // the background, a triangle over the whole screen
extern const char* const SKY_DIR_VS;  // the same triangle with the view direction at its corners
extern const char* const SKY_FS;
extern const char* const SKY_SCREEN_FS;  // the sky's screen colours by height and sun angle
extern const char* const LABEL_VS;       // text signs from the label atlas
extern const char* const LABEL_FS;
extern const char* const POST_VS;  // the scene target stretched over the screen
extern const char* const POST_FS;

}  // namespace eng::shaders

#pragma once
// The renderer's programs, their uniforms' places and the texture units they read.
#include <array>

#include "engine/render/internal/gl_program.h"
#include "engine/render/material.h"

namespace eng::gl {

class GlowPass;

// Texture units of the surface program; the instance texture's serves every instanced program.
inline constexpr GLint UNIT_ALBEDO = 0, UNIT_SHADOW = 1, UNIT_GRID = 2, UNIT_SKY = 3,
                       UNIT_INSTANCES = 4, UNIT_SKY_SCREEN = 5, UNIT_SKY_FIELD = 6;

// The surface program's variants, by bit.
inline constexpr int VARIANT_TEXTURED = 1, VARIANT_GLOSSY = 2, VARIANT_FADE = 4, VARIANTS = 5;

// Programs a frame builds (or hands to a driver that builds them on its own threads), and draws
// once behind the menu.
inline constexpr int PROGRAMS_PER_FRAME = 2;

// Smooth or metal surfaces take the program with highlights; the rest, the diffuse path alone.
int variant_of(const Material& m);

struct SurfaceProgram {
  Program prog;
  GLint u_uv_scale = -1, u_albedo = -1, u_emission = -1, u_surface = -1, u_first = -1;
};

struct Programs {
  std::array<SurfaceProgram, VARIANTS> surface;  // by variant
  Program depth, prepass, sky, sky_screen, label, post;
  GLint u_sky_table = -1, u_sky_chord_inverse = -1;
  GLint u_light_view_proj = -1, u_depth_first = -1, u_prepass_first = -1;
  GLint u_label_first = -1;

  // Adds every program to the queue: the surface variants first, the most and the dearest.
  void queue(ProgramQueue& queue, GlowPass& glow);
  // Once all are linked: finds their uniforms and points their samplers at their units.
  void set_up(GlowPass& glow);
};

}  // namespace eng::gl

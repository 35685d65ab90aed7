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

// The surface program's variants, by bit: the material's (TEXTURED, GLOSSY; DETAIL for a rough
// textured surface that lays a second look at its texture over the first; FADE for fading
// instances, which take every other bit but DETAIL) and the light's, chosen per batch (SPOT where
// the spot light can reach it, SHADOW where the sun's shadow can fall on it).
inline constexpr int VARIANT_TEXTURED = 1, VARIANT_GLOSSY = 2, VARIANT_FADE = 4, VARIANT_SPOT = 8,
                     VARIANT_SHADOW = 16, VARIANT_DETAIL = 32;
inline constexpr int VARIANT_FADED =
    VARIANT_TEXTURED | VARIANT_GLOSSY | VARIANT_FADE | VARIANT_SPOT | VARIANT_SHADOW;
// Four of the material's times four of the light's, the fading one, and the detailed surface
// under the four of the light's.
inline constexpr int VARIANTS = 21;
inline constexpr int DETAIL_PLACE = 17;
// The place of a variant among the programs, and the variant in each place.
inline constexpr int program_of(int variant) {
  if (variant & VARIANT_FADE) return 16;
  if (variant & VARIANT_DETAIL) return DETAIL_PLACE + ((variant >> 3) & 3);
  return (variant & 3) | ((variant >> 1) & 12);
}
inline constexpr int variant_at(int place) {
  if (place == 16) return VARIANT_FADED;
  if (place >= DETAIL_PLACE)
    return VARIANT_TEXTURED | VARIANT_DETAIL | (((place - DETAIL_PLACE) & 3) << 3);
  return (place & 3) | ((place & 12) << 1);
}

// Programs a frame builds (or hands to a driver that builds them on its own threads), and draws
// once behind the menu.
inline constexpr int PROGRAMS_PER_FRAME = 2;

// Smooth or metal surfaces take the program with highlights; the rest, the diffuse path alone,
// with the texture's second look where the material asks for one.
int variant_of(const Material& m);

struct SurfaceProgram {
  Program prog;
  GLint u_uv_scale = -1, u_albedo = -1, u_emission = -1, u_surface = -1, u_first = -1;
  GLint u_detail = -1;  // DETAIL alone
};

struct Programs {
  std::array<SurfaceProgram, VARIANTS> surface;  // by program_of(variant)
  const SurfaceProgram& of(int variant) const { return surface[std::size_t(program_of(variant))]; }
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

#pragma once
// The uniform blocks every pass reads, laid out as std140 (only vec4 and mat4 members, so the
// C++ structs match the GLSL blocks byte for byte). The structs are the one home of the layout:
// the GLSL declarations are written from the descriptions at the end of this file, member by
// member, with the GLSL name "u_" and the member's own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <type_traits>

#include "engine/render/internal/light_grid.h"

namespace eng {

struct FrameUniforms {
  glm::mat4 view_proj{1.0f};
  glm::mat4 to_shadow{1.0f};      // world to shadow map coordinates and depth in 0..1
  glm::mat4 sky_inverse{1.0f};    // clip position to view direction (the camera's turn only)
  glm::vec4 camera{0.0f};         // xyz position; w 1
  glm::vec4 sky_top{0.0f};        // rgb zenith; w sky curve (the gradient itself is a lookup table)
  glm::vec4 sky_horizon{0.0f};    // rgb; w sun glow curve
  glm::vec4 ground_bottom{0.0f};  // rgb; w sun glow's largest angle, radians
  glm::vec4 ground_horizon{0.0f};  // rgb; w fog's effect on the sky
  glm::vec4 fog{0.0f};             // rgb colour; w density, 0 without fog
  glm::vec4 ambient_up{0.0f};      // light from the sky on surfaces facing up, sideways, down
  glm::vec4 ambient_side{0.0f};
  glm::vec4 ambient_down{0.0f};
  glm::vec4 sun_direction{0.0f};  // xyz toward the sun; w 1 when there is a sun
  glm::vec4 sun_color{0.0f};      // rgb colour times energy; w 1 when it casts shadows
  glm::vec4 shadow{0.0f};         // x 1 / the fade's length, y fade start, z reach, w normal offset
  // xy the light grid's origin in x-z, z 1 / cell size; w a shadow map texel, map units
  glm::vec4 grid{0.0f};
  glm::vec4 grid_size{0.0f};                // x cells along x, y along z
  glm::vec4 grade{1.0f, 1.0f, 1.0f, 0.0f};  // exposure, saturation, contrast, 1 for filmic
  glm::vec4 sky_place{0.0f};  // xy the sky field's corner in x-z, zw 1 / its extents there
  // x 1 / the field's height step, y its lowest height, z the share of the sky's light kept
  // where none of the sky is seen
  glm::vec4 sky_levels{1.0f, 0.0f, 1.0f, 0.0f};
  // x the clouds' clock, seconds; y their cover; z the stars' strength
  glm::vec4 sky_detail{0.0f};
  glm::vec4 cloud_color{0.0f};  // rgb the clouds' sunlit colour as the screen shows it
};

// Where the lights are and how they shine: written when the lights are placed anew. Spot lights,
// few, have slots of their own (the first MAX_SPOTS of them are drawn): they are not in the grid,
// every pixel weighs each of them.
struct LightUniforms {
  static constexpr std::size_t MAX = LightGrid::MAX_LIGHTS;
  static constexpr std::size_t MAX_SPOTS = 1;
  glm::vec4 light_position[MAX];       // the point lights by index: xyz; w 1 / the range squared
  glm::vec4 spot_position[MAX_SPOTS];  // xyz; w 1 / the range squared (an unused slot's 1e8)
  // The cone's soft edge as a ramp clamped to 0..1, offset + dot(direction to the point, xyz):
  // xyz the cone's direction times the ramp's scale, w its offset
  glm::vec4 spot_cone[MAX_SPOTS];
};

// Their colours times their energies, the torches' flicker rewrites only these: one value a
// light (a pixel reads each light it weighs, and on a software rasterizer a value read costs
// more than the sums worked out with it), in x of its entry: red, green and blue in the low
// three bytes and, in the high one, the exponent of their scale as a float's exponent bits.
struct LightColors {
  glm::uvec4 light_color[LightUniforms::MAX];
  glm::vec4 spot_color[LightUniforms::MAX_SPOTS];  // linear, black in an unused slot
  void set(std::size_t light, const glm::vec3& c) {
    light_color[light] = glm::uvec4(pack(c), 0, 0, 0);
  }
  static std::uint32_t pack(const glm::vec3& c);
  static glm::vec3 unpack(std::uint32_t packed);
};

// A member of a uniform block: its GLSL type and name, its length if it is an array and where the
// C++ struct keeps it.
struct UniformMember {
  const char* type;
  const char* name;
  std::size_t count;  // 0 for a plain member, else the array's length
  std::size_t offset;
  std::size_t size;  // of all of it, in the C++ struct
};

namespace uniform_detail {
template <class T>
struct Glsl;
template <>
struct Glsl<glm::vec4> {
  static constexpr const char* type = "vec4";
};
template <>
struct Glsl<glm::uvec4> {
  static constexpr const char* type = "uvec4";
};
template <>
struct Glsl<glm::mat4> {
  static constexpr const char* type = "mat4";
};
template <class T>
constexpr UniformMember member(const char* name, std::size_t offset) {
  if constexpr (std::is_array_v<T>)
    return {Glsl<std::remove_extent_t<T>>::type, name, std::extent_v<T>, offset, sizeof(T)};
  else
    return {Glsl<T>::type, name, 0, offset, sizeof(T)};
}
}  // namespace uniform_detail

#define QARM_UNIFORM(Struct, m) \
  ::eng::uniform_detail::member<decltype(Struct::m)>("u_" #m, offsetof(Struct, m))

struct UniformBlock {
  const char* name;
  unsigned binding;  // the binding point the programs' block is bound to
  std::size_t size;  // of the C++ struct
  const UniformMember* members;
  std::size_t member_count;
};

inline constexpr unsigned FRAME_BLOCK = 0, LIGHTS_BLOCK = 1, LIGHT_COLORS_BLOCK = 2;

inline constexpr UniformMember FRAME_MEMBERS[] = {
    QARM_UNIFORM(FrameUniforms, view_proj),     QARM_UNIFORM(FrameUniforms, to_shadow),
    QARM_UNIFORM(FrameUniforms, sky_inverse),   QARM_UNIFORM(FrameUniforms, camera),
    QARM_UNIFORM(FrameUniforms, sky_top),       QARM_UNIFORM(FrameUniforms, sky_horizon),
    QARM_UNIFORM(FrameUniforms, ground_bottom), QARM_UNIFORM(FrameUniforms, ground_horizon),
    QARM_UNIFORM(FrameUniforms, fog),           QARM_UNIFORM(FrameUniforms, ambient_up),
    QARM_UNIFORM(FrameUniforms, ambient_side),  QARM_UNIFORM(FrameUniforms, ambient_down),
    QARM_UNIFORM(FrameUniforms, sun_direction), QARM_UNIFORM(FrameUniforms, sun_color),
    QARM_UNIFORM(FrameUniforms, shadow),        QARM_UNIFORM(FrameUniforms, grid),
    QARM_UNIFORM(FrameUniforms, grid_size),     QARM_UNIFORM(FrameUniforms, grade),
    QARM_UNIFORM(FrameUniforms, sky_place),     QARM_UNIFORM(FrameUniforms, sky_levels),
    QARM_UNIFORM(FrameUniforms, sky_detail),    QARM_UNIFORM(FrameUniforms, cloud_color),
};
inline constexpr UniformMember LIGHTS_MEMBERS[] = {
    QARM_UNIFORM(LightUniforms, light_position),
    QARM_UNIFORM(LightUniforms, spot_position),
    QARM_UNIFORM(LightUniforms, spot_cone),
};
inline constexpr UniformMember LIGHT_COLORS_MEMBERS[] = {
    QARM_UNIFORM(LightColors, light_color),
    QARM_UNIFORM(LightColors, spot_color),
};
#undef QARM_UNIFORM

inline constexpr std::array<UniformBlock, 3> UNIFORM_BLOCKS = {{
    {"Frame", FRAME_BLOCK, sizeof(FrameUniforms), FRAME_MEMBERS, std::size(FRAME_MEMBERS)},
    {"Lights", LIGHTS_BLOCK, sizeof(LightUniforms), LIGHTS_MEMBERS, std::size(LIGHTS_MEMBERS)},
    {"LightColors", LIGHT_COLORS_BLOCK, sizeof(LightColors), LIGHT_COLORS_MEMBERS,
     std::size(LIGHT_COLORS_MEMBERS)},
}};

// The GLSL declarations of every block, "layout(std140) uniform Frame { mat4 u_view_proj; ... };".
const std::string& uniform_blocks_glsl();

}  // namespace eng

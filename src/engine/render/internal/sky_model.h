#pragma once
// The procedural sky on the CPU, as the sky shader draws it (without the sun), and the light it
// sheds on surfaces: the ambient light that the surface shader takes from it.
#include <glm/vec3.hpp>

#include "engine/render/nodes.h"

namespace eng {

// How quickly the ground below the horizon turns to its colour straight down.
inline constexpr float GROUND_CURVE = 0.02f;

// The sky's linear colour along the direction d. The shaders read it from a table of these.
glm::vec3 sky_gradient(const Environment& env, const glm::vec3& d);

// The light the sky gives a surface facing up, sideways and down (cosine-weighted over the
// half of the sky it faces), times the environment's ambient energy. The shader blends between
// the three by the surface normal's height. Linear.
struct SkyAmbient {
  glm::vec3 up{0.0f};
  glm::vec3 side{0.0f};
  glm::vec3 down{0.0f};
};
SkyAmbient sky_ambient(const Environment& env);

}  // namespace eng

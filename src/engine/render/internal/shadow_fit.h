#pragma once
// The sun's single orthographic shadow map: where to put it so that it covers what the camera
// sees out to the shadow distance. The covered square holds a sphere round the point the view
// turns about, so that it neither moves nor changes size as the camera turns, and its centre
// moves in whole texels (in coarse steps), so that shadow edges hold still while the camera
// moves and the map can be kept while it walks a little.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace eng {

struct ShadowView {
  glm::mat4 view_proj{1.0f};  // world to the map's clip space
  glm::mat4 to_map{1.0f};     // world to map texture coordinates and depth, all in 0..1
  glm::vec3 centre{0.0f};     // of the covered sphere
  float radius = 0.0f;
  float texel = 0.0f;  // metres per texel
};

struct ShadowRequest {
  // The sphere the map covers: round the point the view turns about (the eye, or the figure a
  // follow camera circles), out to the shadows' reach from the eye.
  glm::vec3 centre{0.0f};
  float radius = 90.0f;
  glm::vec3 light_direction{0.0f, -1.0f, 0.0f};  // where the light travels
  int map_size = 2048;
  // How far toward the light, from the covered sphere's centre, casters still throw shadows into
  // it (the scene's extent up toward the sun).
  float caster_reach = 0.0f;
  // The covered square moves in steps of this many texels (and its depth range likewise), grown
  // by a step and a half so that it still holds the view: with a coarse step the map stays put,
  // and can be kept, while the camera turns and walks a little.
  int snap_texels = 1;
};

ShadowView fit_shadow(const ShadowRequest& r);

}  // namespace eng

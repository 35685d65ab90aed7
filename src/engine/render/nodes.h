#pragma once
// The scene nodes the renderer reads each frame. Plain data: callers set fields, never GL.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/node3d.h"

namespace eng {

class MeshInstance3D : public Node3D {
 public:
  using Node3D::Node3D;
  PrimitiveMesh mesh;
  MaterialRef material;
  bool cast_shadow = true;

  // How much of the surface is drawn: 1 all of it, 0 none; between, an ordered dither leaves out
  // that share of its pixels, so it needs no sorting. The shadow stays whole.
  void set_fade(float f) { fade_ = f > 0.0f ? (f < 1.0f ? f : 1.0f) : (f == f ? 0.0f : 1.0f); }
  float fade() const { return fade_; }

 private:
  float fade_ = 1.0f;
};

// Flat text in the node's local x-y plane, centred on its origin, readable from both sides and
// never turned toward the camera. One line per line break. Rasterized when the text changes.
class Label3D : public Node3D {
 public:
  using Node3D::Node3D;

  const std::string& text() const { return text_; }
  void set_text(std::string t) {
    if (t != text_) {
      text_ = std::move(t);
      ++text_version_;
    }
  }
  std::uint64_t text_version() const { return text_version_; }

  std::string font_path;      // relative: in the asset directory; empty: nothing is drawn
  int font_size = 48;         // pixels
  float pixel_size = 0.004f;  // metres per pixel
  glm::vec4 modulate{1.0f};   // text colour
  int outline_size = 6;       // pixels
  glm::vec4 outline_modulate{0.0f, 0.0f, 0.0f, 0.85f};

 private:
  std::string text_;
  std::uint64_t text_version_ = 0;
};

class Light3D : public Node3D {
 public:
  using Node3D::Node3D;
  glm::vec3 color{1.0f};
  float energy = 1.0f;
  bool shadow = false;
};

class OmniLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  float range = 5.0f;
};

// Shines along its local -z within a cone of `angle_deg` from the axis.
class SpotLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  float range = 5.0f;
  float angle_deg = 45.0f;
};

// Shines along its local -z. Only this light casts shadows: one orthographic map.
class DirectionalLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  float shadow_max_distance = 90.0f;
};

// A box of space walled off from the sky but for its openings: from an eye inside it (the box of
// half extents `half` round the node, in its own frame) the sky can show only through the
// openings, each a box in the same frame that every line from the inside out to the sky crosses
// on its way. The renderer draws the sky only where those can show on the screen. The box holds
// only space the walls, roof and floor close off; a gap left out of the openings would show as
// a hole where the sky should be.
class SkyShelter3D : public Node3D {
 public:
  using Node3D::Node3D;
  struct Box {
    glm::vec3 centre{0.0f};
    glm::vec3 half{0.0f};
  };
  glm::vec3 half{0.0f};
  std::vector<Box> openings;
};

// Looks along its local -z. The view offsets shift the image without turning the camera.
class Camera3D : public Node3D {
 public:
  using Node3D::Node3D;
  float fov_deg = 75.0f;  // vertical
  float near_plane = 0.05f;
  float far_plane = 4000.0f;
  float h_offset = 0.0f;
  float v_offset = 0.0f;
  bool current = false;  // the renderer draws from the last current camera in tree order
  // How far ahead of the eye lies the point the view turns about: a follow camera's distance to
  // the figure it circles, 0 for a camera that turns where it stands. The sun's shadow is fitted
  // round that point, so that it stays put while the view turns.
  float focus_distance = 0.0f;
};

// Sky, ambient light, fog and colour grading of the whole scene.
struct Environment {
  // The procedural gradient sky.
  glm::vec3 sky_top_color{0.385f, 0.454f, 0.55f};
  glm::vec3 sky_horizon_color{0.646f, 0.656f, 0.67f};
  float sky_curve = 0.15f;
  glm::vec3 ground_bottom_color{0.2f, 0.169f, 0.133f};
  glm::vec3 ground_horizon_color{0.646f, 0.656f, 0.67f};
  float sun_angle_max_deg = 30.0f;  // the sun's glow reaches this far from its centre
  float sun_curve = 0.15f;
  // Over the gradient: clouds drifting on a high sheet (0 none, 1 overcast), their sunlit colour
  // as the screen shows it (sRGB), the stars toward the zenith (0 none, 1 full), and the clock
  // that moves the clouds (seconds; whoever owns the sky advances it).
  float cloud_cover = 0.0f;
  glm::vec3 cloud_color{0.96f, 0.9f, 0.84f};
  float star_strength = 0.0f;
  float sky_time = 0.0f;

  float ambient_energy = 1.0f;  // ambient light taken from the sky

  bool tonemap_filmic = false;
  float exposure = 1.0f;

  bool fog_enabled = false;
  glm::vec3 fog_color{0.5f, 0.6f, 0.7f};
  float fog_density = 0.01f;
  float fog_sky_affect = 1.0f;

  bool adjustments_enabled = false;
  float saturation = 1.0f;
  float contrast = 1.0f;
};

class WorldEnvironment : public Node {
 public:
  using Node::Node;
  Environment environment;
};

}  // namespace eng

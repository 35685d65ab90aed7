#pragma once
// Material and Texture: plain values. Draws are grouped by material value, so equal materials
// made separately cost one batch.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {

// An 8-bit RGB image that the renderer uploads once. `id` is unique per texture made.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
  std::uint64_t id = next_id();

  static std::uint64_t next_id();
};

struct Material {
  glm::vec4 albedo{1.0f};                         // colour and alpha
  std::shared_ptr<const Texture> albedo_texture;  // multiplied with albedo
  glm::vec3 uv_scale{1.0f};
  // A textured rough surface may lay a second look at its texture over the first, this many
  // times larger and turned, so that a texture repeated over a wide surface shows no tiles
  // (0: none).
  float detail = 0.0f;
  float roughness = 1.0f;
  float metallic = 0.0f;
  bool emission_enabled = false;
  glm::vec3 emission{0.0f};
  float emission_energy = 1.0f;
  bool transparent = false;  // alpha blending, drawn back to front after the opaque pass

  bool operator==(const Material& o) const;
};

using MaterialRef = std::shared_ptr<const Material>;

struct MaterialHash {
  std::size_t operator()(const Material& m) const;
};

}  // namespace eng

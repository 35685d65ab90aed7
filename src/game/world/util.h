#pragma once
// Util: the toolkit the world and the puzzles are assembled from. Three material makers and seven
// builders; each builder makes one object, appends it as the last child of `parent`, places it at
// `pos` in the parent's frame and returns it. Nothing is cached: every call makes new objects.
#include <initializer_list>
#include <string>

#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/material.h"
#include "engine/render/nodes.h"
#include "engine/scene/node.h"
#include "game/palette.h"
#include "game/world/layers.h"

namespace game {

struct Util {
  Util() = delete;

  static constexpr std::uint32_t NOISE_SEED = 1337;
  static constexpr int NOISE_OCTAVES = 4;
  static constexpr int NOISE_SIZE = 256;
  // Segments round a sphere that is looked at closely, enough that no facet shows on its rim at a
  // phone's full resolution (2400 x 1080) from the follow camera's usual few metres: ROUND for an
  // orb (a third of a metre across and more), ROUND_SMALL for the small ones (a flame, a lamp, a
  // grip). No more: on a software rasterizer each triangle has its price, however small.
  static constexpr int ROUND = 24;
  static constexpr int ROUND_SMALL = 16;

  // An opaque material.
  static eng::MaterialRef mat(const glm::vec3& color, float rough = 0.85f, float metal = 0.0f);
  // A material that glows in its own colour.
  static eng::MaterialRef emissive(const glm::vec3& color, float energy = 2.0f);
  // A material whose albedo is a 256 x 256 noise texture blending `base` into `variation`; the
  // seed is fixed, so equal arguments give equal textures in every run. The image tiles: its
  // noise wraps at its edges, at `freq` rounded to a whole number of cells across it.
  static eng::MaterialRef noise_material(const glm::vec3& base, const glm::vec3& variation,
                                         float freq = 0.03f, float uv_scale = 8.0f,
                                         float rough = 0.95f);
  // The same from one of the palette's noise colours.
  static eng::MaterialRef noise_material(const palette::NoiseColours& colours, float rough = 0.95f);
  // Makes the noise images of these colours that are not made yet, in parallel.
  static void prepare_noise(std::initializer_list<palette::NoiseColours> colours);
  // A new noise image, made now (what noise_texture() does the first time).
  static std::shared_ptr<eng::Texture> make_noise_image(const glm::vec3& base,
                                                        const glm::vec3& variation, float freq);
  // The noise image itself, made once per process for each set of arguments and shared after.
  static std::shared_ptr<const eng::Texture> noise_texture(const glm::vec3& base,
                                                           const glm::vec3& variation, float freq);

  // A visible box of full extents `size`, turned `rot_y` about y; no collision.
  static eng::MeshInstance3D* box(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                  const eng::MaterialRef& material, float rot_y = 0.0f);
  // A visible box whose faces take the texture by their size in metres: one repeat of the
  // material's texture every `repeat_m` metres on each face, however long the box, so that a long
  // path or floor does not stretch its grain along its length. No collision.
  static eng::MeshInstance3D* paved(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                    const eng::MaterialRef& material, float repeat_m);
  // A static world solid that detects nothing, holding a box collider and a matching box.
  static eng::StaticBody3D* solid(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                  const eng::MaterialRef& material, float rot_y = 0.0f);
  // A visible box overhead (a roof, a ceiling) that only the camera's boom meets: beside the box,
  // a body on the camera's layer, so the camera stays under it while the player passes freely.
  static eng::MeshInstance3D* ceiling(eng::Node* parent, const glm::vec3& pos,
                                      const glm::vec3& size, const eng::MaterialRef& material);
  // The collider of `solid` without its visible box, for a shape drawn otherwise.
  static eng::StaticBody3D* collider(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                                     float rot_y = 0.0f);
  // An upright cylinder centred on `pos`; no collision.
  static eng::MeshInstance3D* cyl(eng::Node* parent, const glm::vec3& pos, float radius,
                                  float height, const eng::MaterialRef& material, int sides = 16);
  // A sphere with max(4, segments / 2) rings; no collision.
  static eng::MeshInstance3D* sphere(eng::Node* parent, const glm::vec3& pos, float radius,
                                     const eng::MaterialRef& material, int segments = 16);
  // A text sign in the game font, outlined in black, in its local x-y plane.
  static eng::Label3D* label3d(eng::Node* parent, const glm::vec3& pos, const std::string& text,
                               int font_size = 48, const glm::vec3& color = palette::SIGN_INK,
                               float pixel = 0.004f);
  // A point light that casts no shadows.
  static eng::OmniLight3D* omni(eng::Node* parent, const glm::vec3& pos, const glm::vec3& color,
                                float energy = 1.6f, float range_m = 9.0f);
  // A trigger volume on the trigger layer that watches the player.
  static eng::Area3D* area(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size);
};

}  // namespace game

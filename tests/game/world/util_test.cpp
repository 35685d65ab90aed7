/*
 * Checks the helpers that make materials, noise images and scene nodes by calling them and reading
 * back the fields of what they return. Expected noise pixels are worked out again here from the
 * engine's noise generator, so the blend, the pixel order and the sharing of images between
 * materials are held to arithmetic and not to a stored picture. The node tests build under a root
 * on the stack, which holds the children, so the raw pointers the helpers return are good only
 * while that root lives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/noise.h"
#include "engine/platform/files.h"
#include "engine/scene/node3d.h"
#include "engine/text/font.h"
#include "game/assets.h"
#include "game/world/util.h"

namespace {

using game::Util;

// The world-space extents of a box of `size` carried by `node` (turns about y only).
glm::vec3 world_extents(const eng::Node3D& node, const glm::vec3& size) {
  const glm::mat4 m = node.global_transform();
  glm::vec3 lo(1e9f), hi(-1e9f);
  // The three low bits of i pick the sign of x, y and z, so 0 to 7 visits the eight corners; i = 5
  // is (+x, -y, +z). The extents are then those of the axis-aligned box round the turned one: a
  // quarter turn swaps x and z, and an angle between gives more than the box's own size.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                           (i & 4 ? 0.5f : -0.5f) * size.z};
    const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return hi - lo;
}

TEST(Util, MaterialMakersGiveTheirColoursAndANewMaterialEachCall) {
  const auto plain = Util::mat({0.3f, 0.2f, 0.1f});
  EXPECT_EQ(plain->albedo, glm::vec4(0.3f, 0.2f, 0.1f, 1.0f));
  EXPECT_FALSE(plain->emission_enabled);
  EXPECT_EQ(plain->albedo_texture, nullptr);

  // A glowing one glows in its own colour at the energy asked for.
  const auto glow = Util::emissive({1.0f, 0.6f, 0.2f}, 3.0f);
  EXPECT_EQ(glow->albedo, glm::vec4(1.0f, 0.6f, 0.2f, 1.0f));
  EXPECT_TRUE(glow->emission_enabled);
  EXPECT_EQ(glow->emission, glm::vec3(1.0f, 0.6f, 0.2f));
  EXPECT_FLOAT_EQ(glow->emission_energy, 3.0f);

  // Every call makes a new material.
  EXPECT_NE(Util::mat({1, 1, 1}), Util::mat({1, 1, 1}));
}

TEST(Util, NoiseMaterialBlendsBaseIntoVariationBySample) {
  const glm::vec3 base{0.1f, 0.5f, 0.9f}, variation{0.9f, 0.3f, 0.1f};
  const auto m = Util::noise_material(base, variation, 0.06f, 5.0f);
  ASSERT_NE(m->albedo_texture, nullptr);
  const eng::Texture& tex = *m->albedo_texture;
  ASSERT_EQ(tex.width, 256);
  ASSERT_EQ(tex.height, 256);
  ASSERT_EQ(tex.rgb.size(), 256u * 256u * 3u);
  EXPECT_EQ(m->albedo, glm::vec4(1.0f));  // the texture shows unchanged
  EXPECT_EQ(m->uv_scale, glm::vec3(5.0f));
  EXPECT_FLOAT_EQ(m->roughness, 0.95f);
  EXPECT_FLOAT_EQ(m->metallic, 0.0f);

  // Pixel (x, y) is row y, column x, from the sample at (x, y) in pixel units of the noise
  // that wraps at the image's edges.
  eng::FractalNoise noise(1337, 0.06f, 4);
  // The tile must be set before sampling, or the samples would not wrap as the image does. Seed
  // and octaves are written out as numbers, so a change to either in the helper shows up here as
  // wrong pixels.
  noise.set_tile(256);
  bool varied = false;
  // Corners catch an index that slips at an edge, and the mirrored pair (17, 200) and (200, 17)
  // catches rows and columns being swapped.
  const std::pair<int, int> pixels[] = {{0, 0},    {255, 0},  {0, 255},
                                        {17, 200}, {200, 17}, {128, 99}};
  for (const auto& [x, y] : pixels) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    // Moves the sample from -1..1 to 0..1. At n = 0.5 the red is halfway from 0.1 to 0.9, so 0.5,
    // while the green goes down from 0.5 to 0.4.
    const float n = (noise.sample(float(x), float(y)) + 1.0f) * 0.5f;
    const glm::vec3 want = base + (variation - base) * n;
    const std::size_t at = (std::size_t(y) * 256 + std::size_t(x)) * 3;
    // A byte rounded to nearest is at most half a level off; the extra hundredth leaves room for
    // float error.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tex.rgb[at + c] / 255.0, want[c], 0.51 / 255.0);
    // Without this a generator that gave one constant value would pass, since the expected pixels
    // come from the same generator.
    varied |= tex.rgb[at] != tex.rgb[0];
  }
  EXPECT_TRUE(varied);
}

TEST(Util, NoiseMaterialIsTheSameEveryCallAndFlatForOneColour) {
  // The first call leaves frequency and scale to their defaults. It must still reach the image of
  // the explicit 0.03, while the scale, 8 against 4, belongs to the material and does not split
  // the image.
  const auto a = Util::noise_material({0.2f, 0.3f, 0.4f}, {0.6f, 0.5f, 0.4f});
  const auto b = Util::noise_material({0.2f, 0.3f, 0.4f}, {0.6f, 0.5f, 0.4f}, 0.03f, 4.0f);
  EXPECT_EQ(a->albedo_texture, b->albedo_texture) << "one image, made once and shared";
  EXPECT_NE(a, b);
  EXPECT_EQ(b->uv_scale, glm::vec3(4.0f));
  EXPECT_EQ(a->uv_scale, glm::vec3(8.0f));
  EXPECT_FLOAT_EQ(a->roughness, 0.95f);

  const auto flat = Util::noise_material({0.4f, 0.2f, 0.8f}, {0.4f, 0.2f, 0.8f}, 0.09f, 2.5f, 0.5f);
  const auto& rgb = flat->albedo_texture->rgb;
  // With base equal to variation the noise term is multiplied by zero. The colours are picked to
  // fall on whole bytes, 0.4 * 255 = 102, 0.2 * 255 = 51 and 0.8 * 255 = 204, so they can be
  // compared exactly.
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    ASSERT_EQ(rgb[i], 102);
    ASSERT_EQ(rgb[i + 1], 51);
    ASSERT_EQ(rgb[i + 2], 204);
  }
  EXPECT_FLOAT_EQ(flat->roughness, 0.5f);
}

TEST(Util, NoiseImagesMadeAtOnceAreTheOnesMaterialsShare) {
  // The two differ in frequency alone, so the different images below show that frequency is part
  // of what tells one image from another.
  const game::palette::NoiseColours one{{0.3f, 0.1f, 0.2f}, {0.5f, 0.6f, 0.1f}, 0.05f, 3.0f};
  const game::palette::NoiseColours two{{0.3f, 0.1f, 0.2f}, {0.5f, 0.6f, 0.1f}, 0.08f, 3.0f};
  // One entry is given twice on purpose: a repeated request must be accepted and still lead to a
  // single shared image.
  Util::prepare_noise({one, two, one});
  const auto a = Util::noise_texture(one.base, one.variation, one.freq);
  const auto b = Util::noise_texture(two.base, two.variation, two.freq);
  EXPECT_NE(a, b);  // another grain is another image
  EXPECT_NE(a->rgb, b->rgb);
  EXPECT_EQ(Util::noise_material(one)->albedo_texture, a);
  EXPECT_EQ(Util::noise_material(two)->albedo_texture, b);
  // Made in parallel or not, the image is the one made alone from the same noise.
  eng::FractalNoise noise(Util::NOISE_SEED, one.freq, Util::NOISE_OCTAVES);
  noise.set_tile(Util::NOISE_SIZE);
  const float n = (noise.sample(40.0f, 70.0f) + 1.0f) * 0.5f;
  // The + 1 picks green, which runs from 0.1 to 0.6, hence 0.1 + 0.5 * n.
  EXPECT_NEAR(a->rgb[(70 * 256 + 40) * 3 + 1] / 255.0, 0.1 + 0.5 * n, 0.51 / 255.0);
  // Made in bands of rows, it is the image made whole, seam for seam.
  EXPECT_EQ(a->rgb, Util::make_noise_image(one.base, one.variation, one.freq)->rgb);
}

TEST(Util, PaletteNoiseImagesJoinAcrossTheirEdges) {
  // The images repeat over the ground and the walls: where one copy meets the next, the step
  // from the last column to the first (and the last row to the first) is no larger than the
  // steps between neighbours inside the image.
  using game::palette::NoiseColours;
  for (const NoiseColours& c :
       {game::palette::SAND, game::palette::STONE, game::palette::WALL, game::palette::ROCK,
        game::palette::HEDGE, game::palette::MAZE_HEDGE}) {
    const auto tex = Util::noise_texture(c.base, c.variation, c.freq);
    // Green alone is enough, because one noise value blends all three channels. It comes back as
    // int so that differences can be negative before abs.
    const auto px = [&tex](int x, int y) {
      return int(tex->rgb[(std::size_t(y) * 256 + std::size_t(x)) * 3 + 1]);
    };
    int inside = 0, seam = 0;
    for (int a = 0; a < 256; ++a) {
      // Here a is the row for steps along x and the column for steps along y, so one pass covers
      // both directions. Stopping at b = 254 keeps the wrap from 255 to 0 out of the inside
      // figure.
      for (int b = 0; b + 1 < 256; ++b)
        inside = std::max(
            {inside, std::abs(px(b + 1, a) - px(b, a)), std::abs(px(a, b + 1) - px(a, b))});
      seam = std::max({seam, std::abs(px(0, a) - px(255, a)), std::abs(px(a, 0) - px(a, 255))});
    }
    // A flat image would pass the seam check with 0 against 1, so there must be some step inside.
    EXPECT_GT(inside, 0) << c.freq;
    // The one level of slack is for rounding to bytes: a true step of 2.1 can be stored as 2 or as
    // 3.
    EXPECT_LE(seam, inside + 1) << c.freq;
  }
}

TEST(Util, BuildersAppendPlacedChildren) {
  eng::Node3D root;
  // A child that is there beforehand lets the back() checks tell appending from inserting at the
  // front.
  root.add<eng::Node3D>("first");
  const auto m = Util::mat({1, 1, 1});

  auto* box = Util::box(&root, {1, 2, 3}, {4, 5, 6}, m, 0.5f);
  EXPECT_EQ(root.children().back().get(), box);
  EXPECT_EQ(box->position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(box->rotation(), glm::vec3(0, 0.5f, 0));
  EXPECT_EQ(box->mesh, eng::PrimitiveMesh::box({4, 5, 6}));
  EXPECT_EQ(box->material, m);
  EXPECT_EQ(box->child_count(), 0u);  // no collision

  auto* cyl = Util::cyl(&root, {0, 1, 0}, 0.4f, 2.0f, m, 6);
  EXPECT_EQ(root.children().back().get(), cyl);
  EXPECT_EQ(cyl->mesh.kind, eng::PrimitiveMesh::Kind::Cylinder);
  EXPECT_FLOAT_EQ(cyl->mesh.top_radius, 0.4f);
  EXPECT_FLOAT_EQ(cyl->mesh.bottom_radius, 0.4f);
  EXPECT_FLOAT_EQ(cyl->mesh.height, 2.0f);
  EXPECT_EQ(cyl->mesh.radial_segments, 6);
  EXPECT_EQ(cyl->mesh.rings, 1);
  EXPECT_EQ(Util::cyl(&root, {}, 1, 1, m)->mesh.radial_segments, 16);

  auto* light = Util::omni(&root, {0, 2, 0}, {1.0f, 0.66f, 0.28f});
  EXPECT_EQ(light->color, glm::vec3(1.0f, 0.66f, 0.28f));
  EXPECT_FLOAT_EQ(light->energy, 1.6f);
  EXPECT_FLOAT_EQ(light->range, 9.0f);
  EXPECT_FALSE(light->shadow);
  // The first child, the box, two cylinders and the light: each helper call adds one direct child.
  EXPECT_EQ(root.child_count(), 5u);
}

TEST(Util, SphereRingsAreHalfTheSegmentsButAtLeastFour) {
  eng::Node3D root;
  const auto m = Util::mat({1, 1, 1});
  struct Case {
    int segments, rings;
  };
  // Segments are halved in whole numbers and then held at four or more: 10 gives 5, 8 gives 4,
  // while 6 and 5 would give 3 and 2 and are raised to 4.
  for (const Case c : {Case{16, 8}, Case{14, 7}, Case{10, 5}, Case{8, 4}, Case{6, 4}, Case{5, 4}}) {
    SCOPED_TRACE(c.segments);
    auto* s = Util::sphere(&root, {}, 0.5f, m, c.segments);
    EXPECT_EQ(s->mesh.kind, eng::PrimitiveMesh::Kind::Sphere);
    EXPECT_EQ(s->mesh.radial_segments, c.segments);
    EXPECT_EQ(s->mesh.rings, c.rings);
    EXPECT_FLOAT_EQ(s->mesh.radius, 0.5f);
    // The height is the full diameter, twice the radius of 0.5; any other value would squash or
    // stretch the sphere.
    EXPECT_FLOAT_EQ(s->mesh.height, 1.0f);
  }
  EXPECT_EQ(Util::sphere(&root, {}, 1.0f, m)->mesh.rings, 8);
}

TEST(Util, SolidIsAMetBoxWhoseColliderAndMeshTurnTogether) {
  eng::Node3D root;
  // The root is moved off the origin so that world and local positions differ: (10, 0, -5) + (2,
  // 3, 4) = (12, 3, -1), which is checked at the end.
  root.set_position({10, 0, -5});
  const auto m = Util::mat({1, 1, 1});
  const glm::vec3 size{10.5f, 6.0f, 1.2f};
  auto* body = Util::solid(&root, {2, 3, 4}, size, m, glm::half_pi<float>());
  EXPECT_EQ(body->collision_layer, game::LAYER_WORLD);
  // With an empty mask the body looks for no layer itself; it is met through the layer it sits on.
  EXPECT_EQ(body->collision_mask, 0u);
  EXPECT_EQ(body->position(), glm::vec3(2, 3, 4));
  ASSERT_EQ(body->child_count(), 2u);
  // The order is fixed, collider first and mesh second. A child of another type casts to null, and
  // the asserts stop the test before it is used.
  auto* shape = dynamic_cast<eng::CollisionShape3D*>(body->child(0));
  auto* mesh = dynamic_cast<eng::MeshInstance3D*>(body->child(1));
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(shape->shape, eng::Shape::box(size));
  EXPECT_EQ(mesh->mesh, eng::PrimitiveMesh::box(size));
  EXPECT_EQ(mesh->material, m);

  // Turned a quarter: x and z swap in world terms, and collider and box still coincide.
  const glm::vec3 ext_shape = world_extents(*shape, size);
  const glm::vec3 ext_mesh = world_extents(*mesh, size);
  EXPECT_NEAR(ext_shape.x, 1.2f, 1e-4f);
  EXPECT_NEAR(ext_shape.y, 6.0f, 1e-4f);
  EXPECT_NEAR(ext_shape.z, 10.5f, 1e-4f);
  // Equal extents cannot show a half turn or a shift between the two, so the whole world matrices
  // are compared. It does not matter whether the body or its children carry the turn.
  const glm::mat4 ms = shape->global_transform(), mm = mesh->global_transform();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(ms[c][r], mm[c][r], 1e-6f);
  EXPECT_NEAR(glm::distance(shape->global_position(), glm::vec3(12, 3, -1)), 0.0f, 1e-5f);
  EXPECT_EQ(ext_shape, ext_mesh);
}

TEST(Util, TextSignUsesTheGameFontWithABlackOutline) {
  eng::Node3D root;
  auto* sign = Util::label3d(&root, {0, 6.2f, -19.4f}, "المدينة تحت الأرض\nالمرحلة الثانية");
  EXPECT_EQ(sign->text(), "المدينة تحت الأرض\nالمرحلة الثانية");
  // In the game's face, which the build lays in the asset directory.
  EXPECT_EQ(sign->font_path, game::FONT_FILE);
  eng::Font face;
  // The sign holds a path relative to the asset directory. Loading it from there shows that the
  // file exists, and the glyph check that it can draw Arabic letters.
  EXPECT_TRUE(face.load(eng::platform::asset_dir() / sign->font_path));
  EXPECT_TRUE(face.has_glyph(U'م'));
  EXPECT_EQ(sign->font_size, 48);
  EXPECT_FLOAT_EQ(sign->pixel_size, 0.004f);
  EXPECT_EQ(sign->modulate, glm::vec4(game::palette::SIGN_INK, 1.0f));
  EXPECT_EQ(sign->outline_size, 6);
  EXPECT_EQ(sign->outline_modulate, glm::vec4(0.0f, 0.0f, 0.0f, 0.85f));
  EXPECT_EQ(sign->rotation(), glm::vec3(0.0f));
  EXPECT_EQ(sign->child_count(), 0u);

  auto* big = Util::label3d(&root, {}, "كهف المفتاح", 64, {0.9f, 0.82f, 0.6f}, 0.006f);
  EXPECT_EQ(big->font_size, 64);
  EXPECT_FLOAT_EQ(big->pixel_size, 0.006f);
  EXPECT_EQ(big->modulate, glm::vec4(0.9f, 0.82f, 0.6f, 1.0f));
}

TEST(Util, TriggerVolumeWatchesOnlyThePlayerLayer) {
  eng::Node3D root;
  auto* vol = Util::area(&root, {1, 1, 1}, {2, 3, 4});
  EXPECT_EQ(vol->collision_layer, game::LAYER_TRIGGER);
  // The layer is what the volume is, the mask what it looks for, so bodies on other layers do not
  // set it off.
  EXPECT_EQ(vol->collision_mask, game::LAYER_PLAYER);
  EXPECT_TRUE(vol->monitoring);
  EXPECT_TRUE(vol->monitorable);
  EXPECT_EQ(vol->position(), glm::vec3(1, 1, 1));
  ASSERT_EQ(vol->child_count(), 1u);
  auto* shape = dynamic_cast<eng::CollisionShape3D*>(vol->child(0));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->shape, eng::Shape::box({2, 3, 4}));
  // The box sits unshifted on its parent, so the position given to the helper is the middle of the
  // volume, not a corner or its floor.
  EXPECT_EQ(shape->position(), glm::vec3(0.0f));
}

}  // namespace

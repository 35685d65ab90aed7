/*
 * Checks the built world by reading its node tree: where things stand, what they wear, how the
 * lights move, which doors open and where a walker can get to, with no picture drawn. Each test
 * starts from a world that SetUp() builds with seed 7 under a fresh scene, and finds its nodes by
 * name, by type or by their order among the children. Order matters in many checks, since doors,
 * torches, paths and wall caps are matched to expected tables by index. Tests that need another
 * world call build() again, which replaces the scene, so pointers into the old one must not be
 * used afterwards. The last test turns the collision boxes into a grid and floods it from the
 * plaza.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/scene/scene_tree.h"
#include "game/player/interactable.h"
#include "game/sandbox.h"
#include "game/world/boundary.h"
#include "game/world/door.h"
#include "game/world/dusk.h"
#include "game/world/spawn.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace {

using Strings = std::vector<std::string>;

// A built world in a tree with a manual clock and a seeded random source, over the game's
// sandbox.
class WorldTest : public ::testing::Test, protected GameSandbox {
 protected:
  WorldTest() : GameSandbox("world") {}

  // The toast handler is connected before the world is built, so a message raised during building
  // would be recorded too. The manual clock is also set first, so that time moves only when a test
  // calls advance().
  void SetUp() override {
    toast_conn_ = game_->toast.connect([this](const std::string& m) { toasts.push_back(m); });
    tree_.use_manual_clock(true);
    build(7);
  }
  // Drops the scene while the game and sound objects it was built with, and the fixture's own
  // members, are still alive; they are destroyed only after this has run.
  void TearDown() override { tree_.set_scene(nullptr); }

  // A fresh world as the session makes it: named, attached, then built.
  game::World* build(std::uint64_t seed) {
    // Seeding comes before building because house turns, palms and rocks draw on the tree's random
    // source. The same seed must give the same world even when this tree has already built one.
    tree_.random().seed(seed);
    // Replaces whatever scene the tree held, so a second call ends the earlier world together with
    // its nodes.
    auto* scene = tree_.set_scene(std::make_unique<eng::Node3D>("Main"));
    auto* w = scene->add<game::World>(*game_, *sfx_);
    w->build();
    world_ = w;
    return w;
  }

  // The world of the latest build() call; a reference kept from before a rebuild no longer refers
  // to a live object.
  game::World& world() { return *world_; }

  // Looks a node up under the world by name or by a slash path such as "Boundary/NorthGate". A
  // miss is recorded as a failure but null is still returned, so a test stops there only if it
  // asserts on the result.
  eng::Node3D* node(const std::string& path) {
    auto* n = world_->find_as<eng::Node3D>(path);
    EXPECT_NE(n, nullptr) << path;
    return n;
  }

  eng::SceneTree tree_;
  std::vector<std::string> toasts;

 private:
  // Not owned: the scene held by tree_ owns the world, and build() points this at the new one.
  game::World* world_ = nullptr;
  // Declared after toasts, so it is destroyed before the vector that the handler writes to.
  eng::Connection toast_conn_;
};

// Collects the nodes of type T in the whole subtree, `from` itself included, parents before
// children and siblings in their stored order.
template <class T>
std::vector<T*> all_of(eng::Node* from) {
  std::vector<T*> out;
  // A std::function rather than a plain lambda, because the walk has to call itself by name.
  std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
    if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    for (auto& c : n->children()) walk(c.get());
  };
  walk(from);
  return out;
}

// Looks one level down only and leaves `from` out, so bodies or signs inside a child group are not
// counted. The result keeps child order, which lets tests pick doors and signs by index.
template <class T>
std::vector<T*> children_of(eng::Node* from) {
  std::vector<T*> out;
  for (auto& c : from->children())
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

// Where a node's local axis points in world space.
glm::vec3 world_axis(const eng::Node3D& n, const glm::vec3& local) {
  // The w of 0 keeps the node's position out of the result, and normalizing removes its scale,
  // leaving the direction alone.
  return glm::normalize(glm::vec3(n.global_transform() * glm::vec4(local, 0.0f)));
}

::testing::AssertionResult Near(const glm::vec3& got, const glm::vec3& want, float eps = 1e-4f) {
  // eps bounds the straight-line distance between the points, not each component on its own. A NaN
  // in either point makes the comparison false and so counts as a failure.
  if (glm::distance(got, want) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x << ", "
         << want.y << ", " << want.z << ")";
}

// In build order: entry i is the place of the light torches[8 + i] and also of the i-th flame
// sphere in the cave group, so reordering the table affects both tests.
const glm::vec3 CAVE_TORCHES[] = {{-2.8f, 2.6f, -25.0f},
                                  {2.8f, 2.6f, -33.0f},
                                  {-2.8f, 2.6f, -40.0f},
                                  {-6.2f, 2.6f, -48.0f},
                                  {6.2f, 2.6f, -54.0f}};

// --- frame: palette, sky, ground, flicker ---------------------------------------------------

TEST_F(WorldTest, RegistersThirteenTorchesInBuildOrderAndNoAnchors) {
  EXPECT_EQ(world().name(), "World");
  EXPECT_TRUE(world().anchors.empty());
  ASSERT_EQ(world().torches.size(), 13u);
  // The first eight stand on a circle of radius 12.2 at steps of 45 degrees, 2 m up; torch 2, for
  // example, is at about (0, 2, 12.2).
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const float t = glm::two_pi<float>() * float(i) / 8.0f;
    const eng::OmniLight3D* light = world().torches[std::size_t(i)];
    EXPECT_TRUE(Near(light->global_position(), {12.2f * std::cos(t), 2.0f, 12.2f * std::sin(t)}));
    EXPECT_FLOAT_EQ(light->energy, 1.5f);  // until the first frame
    EXPECT_FLOAT_EQ(light->range, 9.0f);
    EXPECT_EQ(light->color, glm::vec3(1.0f, 0.66f, 0.28f));
  }
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(8 + i);
    const eng::OmniLight3D* light = world().torches[std::size_t(8 + i)];
    EXPECT_TRUE(Near(light->global_position(), CAVE_TORCHES[i]));
    EXPECT_FLOAT_EQ(light->energy, 2.0f);
    EXPECT_FLOAT_EQ(light->range, 11.0f);
    EXPECT_EQ(light->color, glm::vec3(1.0f, 0.64f, 0.28f));
  }
  // Window lights, two for each of the eight houses, are the other point lights; no light casts
  // shadows but the sun.
  EXPECT_EQ(all_of<eng::OmniLight3D>(&world()).size(), 13u + 16u);
  // Compares each flag with whether the light is the sun, so the loop fails both for a lamp that
  // casts shadows and for a sun that casts none.
  for (auto* l : all_of<eng::Light3D>(&world())) EXPECT_EQ(l->shadow, l == world().sun);
}

TEST_F(WorldTest, TorchesFlickerFromClockZeroWithinTheirBand) {
  // Runs a frame without moving the clock, which takes the torches from their starting energies of
  // 1.5 and 2.0 to the flicker formula at time zero.
  tree_.advance(0.0);  // a frame at clock 0
  ASSERT_EQ(tree_.ticks_msec(), 0u);
  // The slow wave starts at zero for every light; the fast one at each light's own phase 2i.
  for (std::size_t i = 0; i < world().torches.size(); ++i)
    EXPECT_FLOAT_EQ(world().torches[i]->energy, float(1.6 + 0.12 * std::sin(2.0 * double(i)))) << i;
  // Torch 0 has phase 0, so both waves vanish and the bare mean is left. Torch 1 already stands at
  // 1.6 + 0.12 * sin(2), about 1.709.
  EXPECT_FLOAT_EQ(world().torches[0]->energy, 1.6f);

  // Point lights that are not registered as torches; they are kept to show after the long run that
  // the flicker left them alone.
  std::vector<eng::OmniLight3D*> others;
  for (auto* l : all_of<eng::OmniLight3D>(&world()))
    if (std::find(world().torches.begin(), world().torches.end(), l) == world().torches.end())
      others.push_back(l);
  ASSERT_EQ(others.size(), 16u);  // the windows of eight houses

  // Both start outside the possible band on the wrong side, so the first sample replaces each of
  // them.
  float lo = 10.0f, hi = -10.0f;
  // Every seventh frame lasts 31 ms instead of a sixtieth of a second. An energy advanced by a
  // fixed amount per frame would therefore drift off the expected wave, while one computed from
  // the clock stays on it.
  for (int frame = 0; frame < 1200; ++frame) {
    tree_.advance(frame % 7 == 0 ? 0.031 : 1.0 / 60.0);
    // Read from the tree's millisecond clock rather than summed from the steps. Torch 12's slow
    // wave can change by 0.22 * 19, about 4.2 per second, so half a millisecond of mismatch could
    // give an error of 0.002, far over the 1e-5 tolerance.
    const double t = double(tree_.ticks_msec()) / 1000.0;
    for (std::size_t i = 0; i < world().torches.size(); ++i) {
      const float e = world().torches[i]->energy;
      const double want = 1.6 + 0.22 * std::sin(t * (7.0 + double(i))) +
                          0.12 * std::sin(13.0 * t + 2.0 * double(i));
      ASSERT_NEAR(e, want, 1e-5) << "light " << i << " at " << t;
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
  }
  // The limits are the mean with both amplitudes added or taken away: 1.6 - 0.34 = 1.26 and 1.6 +
  // 0.34 = 1.94.
  EXPECT_GE(lo, 1.26f);
  EXPECT_LE(hi, 1.94f);
  EXPECT_LT(lo, 1.35f);  // the band is really swept
  EXPECT_GT(hi, 1.85f);
  for (auto* l : others) EXPECT_FLOAT_EQ(l->energy, 0.7f);
  EXPECT_FLOAT_EQ(world().sun->energy, 1.45f);
}

TEST_F(WorldTest, MaterialsWearThePaletteInOrder) {
  namespace palette = game::palette;
  // The pointer to member lets one loop read five different material fields of the world.
  struct Noise {
    const char* what;
    eng::MaterialRef game::World::*field;
    palette::NoiseColours colours;
  };
  const Noise noise[] = {
      {"sand", &game::World::sand_mat, palette::SAND},
      {"stone", &game::World::stone_mat, palette::STONE},
      {"wall", &game::World::wall_mat, palette::WALL},
      {"rock", &game::World::rock_mat, palette::ROCK},
      {"hedge", &game::World::hedge_mat, palette::HEDGE},
  };
  std::vector<std::uint64_t> ids;
  for (const Noise& n : noise) {
    SCOPED_TRACE(n.what);
    const eng::Material& m = *(world().*n.field);
    ASSERT_NE(m.albedo_texture, nullptr);
    // An image of its own (they are made at once, so in no particular order).
    EXPECT_EQ(std::count(ids.begin(), ids.end(), m.albedo_texture->id), 0);
    ids.push_back(m.albedo_texture->id);
    EXPECT_EQ(m.uv_scale, glm::vec3(n.colours.uv_scale));
    EXPECT_FLOAT_EQ(m.roughness, 0.95f);
    EXPECT_FLOAT_EQ(m.metallic, 0.0f);
    // Every pixel lies between the two colours, and the texture is not flat.
    const glm::vec3 base = n.colours.base, variation = n.colours.variation;
    const auto& rgb = m.albedo_texture->rgb;
    bool varied = false;
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      // The image is packed as three bytes per pixel, so the remainder by 3 is the colour channel
      // to compare with.
      const int c = int(i % 3);
      const float v = rgb[i] / 255.0f;
      // The margin of 0.003 covers rounding a colour to a byte, which can shift it by up to half
      // of 1/255, about 0.002.
      ASSERT_GE(v, std::min(base[c], variation[c]) - 0.003f);
      ASSERT_LE(v, std::max(base[c], variation[c]) + 0.003f);
      // Compares with the same channel of the first pixel; one differing byte anywhere is enough
      // to show that the texture is not a single colour.
      varied |= rgb[i] != rgb[std::size_t(c)];
    }
    EXPECT_TRUE(varied);
  }
  struct Plain {
    const char* what;
    eng::MaterialRef game::World::*field;
    glm::vec3 color;
    float rough;
  };
  for (const Plain& p : {Plain{"roof", &game::World::roof_mat, palette::ROOF, 0.9f},
                         Plain{"wood", &game::World::wood_mat, palette::WOOD, 0.85f},
                         Plain{"cloth", &game::World::cloth_mat, palette::CLOTH, 0.85f}}) {
    SCOPED_TRACE(p.what);
    const eng::Material& m = *(world().*p.field);
    EXPECT_EQ(m.albedo, glm::vec4(p.color, 1.0f));
    EXPECT_FLOAT_EQ(m.roughness, p.rough);
    EXPECT_FLOAT_EQ(m.metallic, 0.0f);
    EXPECT_EQ(m.albedo_texture, nullptr);
    EXPECT_FALSE(m.transparent);
  }
  const eng::Material& water = *world().water_mat;
  EXPECT_EQ(water.albedo, glm::vec4(0.12f, 0.3f, 0.34f, 0.78f));
  EXPECT_TRUE(water.transparent);
  EXPECT_FLOAT_EQ(water.roughness, 0.05f);
  EXPECT_FLOAT_EQ(water.metallic, 0.35f);
}

TEST_F(WorldTest, TwoBuildsShareThePaletteTextures) {
  // Refers to the world that build(99) below destroys, so nothing may be read through it after
  // that call.
  const game::World& first = world();
  std::vector<eng::MaterialRef> kept;
  for (auto f : {&game::World::sand_mat, &game::World::stone_mat, &game::World::wall_mat,
                 &game::World::rock_mat, &game::World::hedge_mat})
    kept.push_back(first.*f);
  game::World* second = build(99);  // the first world is gone; its materials live on here
  // Walks along `kept`, so this field list and the one above must name the same materials in the
  // same order.
  std::size_t i = 0;
  for (auto f : {&game::World::sand_mat, &game::World::stone_mat, &game::World::wall_mat,
                 &game::World::rock_mat, &game::World::hedge_mat}) {
    // Only the texture pointers are compared; the two builds may have separate material objects
    // around them.
    const eng::Material& again = *(second->*f);
    // The images are made once in the process: a rebuilt world shares them.
    EXPECT_EQ(again.albedo_texture, kept[i]->albedo_texture) << i;
    ++i;
  }
}

TEST_F(WorldTest, LitByTheDuskAndItsLowSun) {
  auto envs = children_of<eng::WorldEnvironment>(&world());
  ASSERT_EQ(envs.size(), 1u);
  const eng::Environment& e = envs[0]->environment;
  // The expected values come from the same function the game offers, so retuning the dusk does not
  // break the equality checks; the looser comparisons further down still hold it to warm and cool
  // colours.
  const eng::Environment dusk = game::dusk_environment();
  EXPECT_EQ(e.sky_top_color, dusk.sky_top_color);
  EXPECT_EQ(e.sky_horizon_color, dusk.sky_horizon_color);
  EXPECT_EQ(e.fog_color, dusk.fog_color);
  EXPECT_FLOAT_EQ(e.fog_density, dusk.fog_density);
  // A dusk: the zenith bluer than the horizon, the horizon and the fog warm.
  EXPECT_GT(e.sky_top_color.b - e.sky_top_color.r, 0.2f);
  EXPECT_GT(e.sky_horizon_color.r, e.sky_horizon_color.b + 0.3f);
  EXPECT_GT(e.fog_color.r, e.fog_color.b);
  EXPECT_TRUE(e.tonemap_filmic && e.fog_enabled && e.adjustments_enabled);

  // The sun shines down toward the north-west, so that the houses' shadows fall that way.
  const eng::DirectionalLight3D* sun = world().sun;
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->parent(), &world());
  // The light shines along its local -z. The expected vector is rounded to three decimals and
  // about 1.0005 long, hence the wider tolerance. The render tests derive their direction to the
  // sun from the same numbers, so both must change together.
  EXPECT_TRUE(Near(world_axis(*sun, {0, 0, -1}), {-0.472f, -0.643f, -0.604f}, 2e-3f));
  EXPECT_TRUE(sun->shadow);
  EXPECT_GE(sun->shadow_max_distance, 90.0f);  // shadows reach across the village
}

TEST_F(WorldTest, GroundTopIsTheWalkingSurfaceAndPavingIsPaint) {
  auto* ground = dynamic_cast<eng::StaticBody3D*>(node("Ground"));
  ASSERT_NE(ground, nullptr);
  const auto* shape = dynamic_cast<eng::CollisionShape3D*>(ground->child(0));
  ASSERT_NE(shape, nullptr);
  // The shape's size is the full extent, so half of it on either side of the centre gives the
  // faces. The z limits of -160 and 140 mean that the ground is centred 10 m north of the origin.
  const glm::vec3 c = ground->global_position(), h = shape->shape.size * 0.5f;
  EXPECT_FLOAT_EQ(c.y + h.y, 0.0f);
  EXPECT_FLOAT_EQ(c.x - h.x, -150.0f);
  EXPECT_FLOAT_EQ(c.x + h.x, 150.0f);
  EXPECT_FLOAT_EQ(c.z - h.z, -160.0f);
  EXPECT_FLOAT_EQ(c.z + h.z, 140.0f);
  EXPECT_EQ(ground->collision_layer, game::LAYER_WORLD);

  auto* plaza = dynamic_cast<eng::MeshInstance3D*>(node("Plaza"));
  ASSERT_NE(plaza, nullptr);
  EXPECT_EQ(plaza->mesh, eng::PrimitiveMesh::cylinder(13.0f, 13.0f, 0.12f, 40, 1));
  // Half the slab's thickness of 0.12 is added to its centre, which puts the top at 0.09, the
  // height the path checks below start from.
  EXPECT_NEAR(plaza->position().y + 0.06f, 0.09f, 1e-6f);
  EXPECT_EQ(plaza->material, world().stone_mat);
  // With no children the slab has no collision shape, so the walker's feet stay on the ground box
  // at height 0.
  EXPECT_EQ(plaza->child_count(), 0u);

  struct Path {
    glm::vec3 pos, size;
  };
  // The paths' tops stand clear under the plaza's (at the depth buffer's precision out to the
  // shadows' reach), so that where they meet it the plaza alone is seen, and clear above the sand.
  constexpr float Y = game::World::PATH_Y;
  // The paths are 0.1 thick, so PATH_Y + 0.05 is their top; the two checks confine it to between
  // 0.05 and 0.082.
  EXPECT_GE(0.09f - (Y + 0.05f), 0.008f);
  EXPECT_GE(Y + 0.05f, 0.05f);
  // Each keeps its outer end and its width, and starts where its edges cross the plaza's rim
  // (the part the plaza covers is left out): north to z -23, south to 22, east and west to 26.
  const float rim_z = std::sqrt(13.0f * 13.0f - 3.0f * 3.0f);  // edges 3 m off the axis
  const float rim_x = std::sqrt(13.0f * 13.0f - 2.5f * 2.5f);
  // For the north path rim_z is about 12.65, so it runs from z -23 to -12.65: 10.35 long and
  // centred near -17.82. On the axis the plaza reaches 13, so the path's straight inner end lies
  // under the disc and leaves no strip of sand.
  const Path paths[] = {{{0, Y, 0.5f * (-23 - rim_z)}, {6, 0.1f, 23 - rim_z}},
                        {{0, Y, 0.5f * (22 + rim_z)}, {6, 0.1f, 22 - rim_z}},
                        {{0.5f * (26 + rim_x), Y, 0}, {26 - rim_x, 0.1f, 5}},
                        {{-0.5f * (26 + rim_x), Y, 0}, {26 - rim_x, 0.1f, 5}}};
  // The four paths follow the plaza among the world's own children.
  const auto& kids = world().children();
  // The paths are found by their place right after the plaza, in the order north, south, east,
  // west; a node added between them in the build would break the match.
  std::size_t at = 0;
  while (at < kids.size() && kids[at].get() != plaza) ++at;
  // Covers both a plaza that is not among the children and one with fewer than four nodes after
  // it, before the loop indexes past it.
  ASSERT_LT(at + 4, kids.size());
  for (std::size_t i = 0; i < 4; ++i) {
    auto* box = dynamic_cast<eng::MeshInstance3D*>(kids[at + 1 + i].get());
    ASSERT_NE(box, nullptr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(box->position()[k], paths[i].pos[k], 1e-4f) << i;
      EXPECT_NEAR(box->mesh.size[k], paths[i].size[k], 1e-4f) << i;
    }
    EXPECT_EQ(box->mesh.kind, eng::PrimitiveMesh::Kind::Box);
    EXPECT_EQ(box->material, world().stone_mat);
  }
}

// --- village ---------------------------------------------------------------------------------

TEST_F(WorldTest, EightHousesOnTheRingFaceThePlaza) {
  // Degrees around the ring by house index, measured from +x toward +z. House 0 at 15 degrees and
  // radius 27 stands near (26.08, 0, 6.99).
  const float angles[] = {15, 45, 75, 105, 135, 165, 195, 225, 315, 345, 25, 335};
  // Houses 8 to 11 are left out; the others keep their index, size and place.
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(k);
    eng::Node3D* house = node("House" + std::to_string(k));
    ASSERT_NE(house, nullptr);
    const float a = glm::radians(angles[k]);
    EXPECT_TRUE(Near(house->position(), {27.0f * std::cos(a), 0.0f, 27.0f * std::sin(a)}));
    // A yaw of 90 degrees minus the ring angle turns local -z exactly toward the centre, so what
    // remains after subtracting it is the random turn. House 0 has 75 degrees as its base.
    const float jitter = glm::degrees(house->rotation().y) - (90.0f - angles[k]);
    EXPECT_LE(std::fabs(jitter), 6.0f + 1e-3f);
    // Its front, the local -z side, points at the plaza within the jitter.
    const glm::vec3 front = world_axis(*house, {0, 0, -1});
    const glm::vec3 inward = -glm::normalize(house->position());
    // The extra 0.01 degree leaves room for rounding when a turn falls right at the 6 degree
    // limit.
    EXPECT_GE(glm::dot(front, inward), std::cos(glm::radians(6.01f)));

    ASSERT_EQ(house->child_count(), 14u);
    // Widths cycle through 6.0, 6.8 and 7.6 while heights alternate between 3.4 and 4.1; house 5,
    // for example, is 7.6 wide and 4.1 high.
    const float w = 6.0f + float(k % 3) * 0.8f, h = 3.4f + float(k % 2) * 0.7f;
    auto* body = dynamic_cast<eng::StaticBody3D*>(house->child(0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->position(), glm::vec3(0, h / 2, 0));
    EXPECT_EQ(dynamic_cast<eng::CollisionShape3D*>(body->child(0))->shape,
              eng::Shape::box({w, h, 5.4f}));
    EXPECT_EQ(children_of<eng::StaticBody3D>(house).size(), 1u);  // only the body collides
    auto lights = children_of<eng::OmniLight3D>(house);
    ASSERT_EQ(lights.size(), 2u);
    for (auto* l : lights) {
      EXPECT_FLOAT_EQ(l->energy, 0.7f);
      EXPECT_FLOAT_EQ(l->range, 5.0f);
      EXPECT_NEAR(std::fabs(l->position().x), 0.28f * w, 1e-5f);
      // The front wall is at -2.7, half of the 5.4 depth, and the light hangs 0.6 before it, on
      // the plaza's side.
      EXPECT_FLOAT_EQ(l->position().z, -2.7f - 0.6f);
    }
    // The windows glow.
    int glowing = 0;
    for (auto* m : children_of<eng::MeshInstance3D>(house))
      if (m->material->emission_enabled) {
        ++glowing;
        EXPECT_EQ(m->material->emission, glm::vec3(1.0f, 0.75f, 0.35f));
        EXPECT_FLOAT_EQ(m->material->emission_energy, 1.1f);
      }
    EXPECT_EQ(glowing, 2);
  }
  for (const char* gone : {"House8", "House9", "House10", "House11", "House12"})
    EXPECT_EQ(world().find(gone), nullptr) << gone;
  int houses = 0;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // also catches houses with numbers the list above does not name.
  for (auto& c : world().children()) houses += c->name().rfind("House", 0) == 0 ? 1 : 0;
  EXPECT_EQ(houses, 8);
}

TEST_F(WorldTest, EightPalmsStandClearOfTheSpawn) {
  std::vector<eng::Node3D*> palms;
  for (auto& c : world().children())
    if (c->name().rfind("Palm", 0) == 0) palms.push_back(static_cast<eng::Node3D*>(c.get()));
  ASSERT_EQ(palms.size(), 8u);
  // The ring has ten slots and a palm's name keeps its slot number, so leaving out 1 and 2 must
  // not renumber or shift the others. Palm0 stands near (12.29, 0, 11.45).
  EXPECT_EQ(world().find("Palm1"), nullptr);
  EXPECT_EQ(world().find("Palm2"), nullptr);
  for (eng::Node3D* palm : palms) {
    SCOPED_TRACE(palm->name());
    // Skips the four letters of "Palm"; a name without a number behind them makes stoi throw,
    // which fails the test.
    const int i = std::stoi(palm->name().substr(4));
    const float b = glm::two_pi<float>() * float(i) / 10.0f + 0.75f;
    EXPECT_TRUE(Near(palm->position(), {16.8f * std::cos(b), 0.0f, 16.8f * std::sin(b)}));
    EXPECT_GT(glm::distance(palm->position(), game::spawn::GROUND), 9.0f);
    const glm::vec3 s = palm->scale();
    EXPECT_GE(s.x, 0.85f);
    EXPECT_LE(s.x, 1.2f);
    // The scale must be the same on all three axes, so a palm varies in size but not in shape.
    EXPECT_EQ(s, glm::vec3(s.x));
    ASSERT_EQ(palm->child_count(), 9u);  // trunk, seven fronds, crown
    const auto* trunk = static_cast<eng::Node3D*>(palm->child(0));
    EXPECT_LE(std::fabs(trunk->rotation().z), 0.06f);
    EXPECT_EQ(trunk->rotation().x, 0.0f);
    // Fronds point outward along their angle and droop.
    for (int j = 0; j < 7; ++j) {
      const auto* frond = static_cast<eng::Node3D*>(palm->child(std::size_t(1 + j)));
      const float c = glm::two_pi<float>() * float(j) / 7.0f;
      // Uses the frond's own transform, not the global one, so the palm's placement stays out of
      // the check. With a droop of 14 degrees frond 0 points along about (0.970, -0.242, 0).
      const glm::vec3 along = glm::normalize(glm::vec3(frond->transform() * glm::vec4(1, 0, 0, 0)));
      EXPECT_TRUE(Near(along,
                       {std::cos(glm::radians(14.0f)) * std::cos(c), -std::sin(glm::radians(14.0f)),
                        std::cos(glm::radians(14.0f)) * std::sin(c)},
                       1e-4f));
    }
    EXPECT_TRUE(all_of<eng::StaticBody3D>(palm).empty());
  }
}

TEST_F(WorldTest, TwentySixRocksLieScatteredOnTheGround) {
  // Rocks are told apart by their material among the world's direct children. Other things wear it
  // too, such as the ledge in the east teaser, but they sit deeper in the tree and are not
  // counted.
  std::vector<eng::MeshInstance3D*> rocks;
  for (auto* m : children_of<eng::MeshInstance3D>(&world()))
    if (m->material == world().rock_mat) rocks.push_back(m);
  ASSERT_EQ(rocks.size(), 26u);
  for (auto* r : rocks) {
    EXPECT_EQ(r->mesh.kind, eng::PrimitiveMesh::Kind::Sphere);
    EXPECT_EQ(r->mesh.radial_segments, 8);
    const float s = r->mesh.radius;
    EXPECT_GE(s, 0.4f);
    EXPECT_LE(s, 1.1f);
    const glm::vec3 p = r->position();
    const float dist = std::hypot(p.x, p.z);
    EXPECT_GE(dist, 16.0f - 1e-3f);
    EXPECT_LE(dist, 33.0f + 1e-3f);
    // The centre is only 0.4 radii up while the height is squashed to no less than 0.5, so a round
    // rock always reaches below the ground and none appears to float.
    EXPECT_FLOAT_EQ(p.y, 0.4f * s);
    EXPECT_EQ(r->scale().x, 1.0f);
    EXPECT_GE(r->scale().y, 0.5f);
    EXPECT_LE(r->scale().y, 0.8f);
    EXPECT_GE(r->scale().z, 0.8f);
    EXPECT_LE(r->scale().z, 1.2f);
    EXPECT_GE(r->rotation().y, 0.0f);
    EXPECT_LT(r->rotation().y, glm::two_pi<float>());
  }
}

TEST_F(WorldTest, OnlyBodiesBlocksAndCoresCollideInTheVillage) {
  std::size_t total = 0;
  for (auto& c : world().children()) {
    const std::string& n = c->name();
    if (n == "Well" || n.rfind("Statue", 0) == 0 || n.rfind("House", 0) == 0) {
      ASSERT_EQ(all_of<eng::StaticBody3D>(c.get()).size(), 1u) << n;
      ++total;
    } else if (n.rfind("Palm", 0) == 0 || n.rfind("Torch", 0) == 0) {
      EXPECT_TRUE(all_of<eng::StaticBody3D>(c.get()).empty()) << n;
    }
  }
  EXPECT_EQ(total, 11u);  // the well, eight houses, two statues
  // The statue east of the plaza stands clear of the well's block, base and all.
  const glm::vec3 core = node("StatueEast")->global_position(),
                  well = node("Well")->global_position();
  // Upright boxes are clear of each other once they are apart along either axis, so the larger of
  // the two offsets is compared with the sum of the half-widths, 2.2.
  EXPECT_GE(std::max(std::fabs(core.x - well.x), std::fabs(core.z - well.z)), 0.7f + 1.5f);
}

// Everything a node and its descendants look like, as text.
std::string describe(eng::Node* n) {
  // Numbers are written with the stream's default six significant digits, so differences smaller
  // than that do not show when two texts are compared.
  std::ostringstream out;
  std::function<void(eng::Node*, int)> walk = [&](eng::Node* at, int depth) {
    out << std::string(std::size_t(depth), ' ') << at->name();
    if (auto* n3 = dynamic_cast<eng::Node3D*>(at)) {
      // Four columns of three rows give the axes and the position; the bottom row is the same for
      // every such transform and is left out.
      const glm::mat4 m = n3->transform();
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) out << ' ' << m[c][r];
    }
    if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(at))
      out << " mesh " << mesh->mesh.radius << ' ' << mesh->mesh.size.x << ' ' << mesh->mesh.height;
    out << '\n';
    for (auto& c : at->children()) walk(c.get(), depth + 1);
  };
  walk(n, 0);
  return out.str();
}

TEST_F(WorldTest, OnlyHouseTurnsPalmsAndRocksVaryFromRunToRun) {
  // Returns text rather than nodes, because the next build() replaces the world and the
  // comparisons are made only after all three snapshots.
  const auto snapshot = [](game::World* w) {
    std::string fixed, varying;
    for (auto& c : w->children()) {
      const std::string& n = c->name();
      const bool random = n.rfind("House", 0) == 0 || n.rfind("Palm", 0) == 0 ||
                          (n == "Rock" && dynamic_cast<eng::MeshInstance3D*>(c.get()) &&
                           static_cast<eng::MeshInstance3D*>(c.get())->material == w->rock_mat);
      (random ? varying : fixed) += describe(c.get());
    }
    return std::pair{fixed, varying};
  };
  // The first snapshot comes from the world SetUp() built with seed 7, so matching it also shows
  // that a rebuild carries nothing over from the world before it.
  const auto a = snapshot(&world());
  const auto again = snapshot(build(7));
  const auto other = snapshot(build(8));
  EXPECT_EQ(a, again);
  EXPECT_EQ(a.first, other.first);
  EXPECT_NE(a.second, other.second);
  // Guards against the equality above holding merely because hardly anything was classed as fixed.
  EXPECT_GT(a.first.size(), 1000u);
}

// --- cave, boundary wall, gates, teasers ----------------------------------------------------

TEST_F(WorldTest, TwentyWallSegmentsRunAlongTheRingLeavingTheCompassPointsOpen) {
  eng::Node3D* ring = node("Boundary");
  ASSERT_NE(ring, nullptr);
  std::vector<int> slots;
  for (auto* body : children_of<eng::StaticBody3D>(ring)) {
    const auto* shape = dynamic_cast<eng::CollisionShape3D*>(body->child(0));
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->shape, eng::Shape::box({10.5f, 6.0f, 1.2f}));
    const glm::vec3 p = body->global_position();
    EXPECT_NEAR(std::hypot(p.x, p.z), 38.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    // atan2 gives angles from -180 to 180, so negative ones are moved up a full turn. A segment at
    // -45 degrees becomes 315 and so slot 21.
    float deg = glm::degrees(std::atan2(p.z, p.x));
    if (deg < 0) deg += 360.0f;
    const int slot = int(std::lround(deg / 15.0f));
    EXPECT_NEAR(deg, slot * 15.0f, 1e-3f);
    slots.push_back(slot);
    // The long axis is perpendicular to the radius.
    EXPECT_NEAR(glm::dot(world_axis(*body, {1, 0, 0}), glm::normalize(glm::vec3(p.x, 0, p.z))),
                0.0f, 1e-5f);
    EXPECT_EQ(body->collision_layer, game::LAYER_WORLD);
  }
  std::vector<int> want;
  // Of 24 slots 15 degrees apart, 0, 6, 12 and 18 are the openings at east, south, west and north,
  // which leaves 20. Comparing whole vectors also requires the segments to be built in rising
  // order of angle.
  for (int i = 0; i < 24; ++i)
    if (i % 6 != 0) want.push_back(i);
  EXPECT_EQ(slots, want);

  // Each segment carries a cap 3.1 m above it with the same turn.
  std::vector<eng::MeshInstance3D*> caps;
  for (auto* m : children_of<eng::MeshInstance3D>(ring))
    if (m->mesh == eng::PrimitiveMesh::box({10.8f, 0.4f, 1.5f})) caps.push_back(m);
  ASSERT_EQ(caps.size(), 20u);
  auto bodies = children_of<eng::StaticBody3D>(ring);
  for (std::size_t i = 0; i < 20; ++i) {
    // The wall's top is at 6.0 and the cap, 0.4 thick, spans 5.9 to 6.3, so it overlaps the wall
    // by 0.1 and no gap shows. Cap i is matched with segment i by build order.
    EXPECT_TRUE(Near(caps[i]->position(), bodies[i]->position() + glm::vec3(0, 3.1f, 0)));
    EXPECT_FLOAT_EQ(caps[i]->rotation().y, bodies[i]->rotation().y);
    EXPECT_EQ(caps[i]->material, world().roof_mat);
  }
}

TEST_F(WorldTest, GateFramesFlankTheirDoorsAndTheDoorsKeepTheirLists) {
  struct Gate {
    const char* frame;
    glm::vec3 centre, width_axis;
    const char* title;
    glm::vec3 door_pos, door_size;
    const char* requirement;
    const char* message;
  };
  // Listed in the order in which the world holds its doors. The north door alone stands away from
  // its frame: the frame is in the ring at z -38, the door at the back of the cave at z -58.6.
  const Gate gates[] = {
      {"NorthGate",
       {0, 0, -38},
       {1, 0, 0},
       "غابة الأسرار",
       {0, 2.2f, -58.6f},
       {8, 4.4f, 0.8f},
       "__phase2_forest__",
       "غابة الأسرار مقفولة في هذه النسخة — المرحلة الثانية."},
      {"SouthGate",
       {0, 0, 38},
       {1, 0, 0},
       "الطريق القديم",
       {0, 2.2f, 38},
       {8, 4.4f, 0.8f},
       "__phase2_road__",
       "الطريق القديم مقفول في هذه النسخة."},
      {"EastGate",
       {38, 0, 0},
       {0, 0, 1},
       "المدينة تحت الأرض",
       {38, 2.2f, 0},
       {0.8f, 4.4f, 8},
       "cave_key",
       "الباب مقفول. تحتاج المفتاح الأثري من الكهف."},
      {"WestGate",
       {-38, 0, 0},
       {0, 0, 1},
       "بوابة الأختام",
       {-38, 2.2f, 0},
       {0.8f, 4.4f, 8},
       "seals",
       "بوابة الأختام تحتاج ثلاثة أختام."},
  };
  auto doors = children_of<game::Door>(&world());
  ASSERT_EQ(doors.size(), 4u);
  for (std::size_t g = 0; g < 4; ++g) {
    const Gate& gate = gates[g];
    SCOPED_TRACE(gate.frame);
    eng::Node3D* frame = node(std::string("Boundary/") + gate.frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Near(frame->global_position(), gate.centre));
    auto pillars = children_of<eng::StaticBody3D>(frame);
    ASSERT_EQ(pillars.size(), 2u);
    // Sums the signed offsets along the opening. Pillars at +4.6 and -4.6 cancel out, while two on
    // the same side would pass the distance check but give 9.2 here.
    float sides = 0.0f;
    for (auto* p : pillars) {
      const glm::vec3 off = p->global_position() - gate.centre;
      EXPECT_NEAR(off.y, 2.6f, 1e-5f);
      EXPECT_NEAR(std::fabs(glm::dot(off, gate.width_axis)), 4.6f, 1e-4f);
      sides += glm::dot(off, gate.width_axis);
      EXPECT_EQ(dynamic_cast<eng::CollisionShape3D*>(p->child(0))->shape,
                eng::Shape::box({1.6f, 5.2f, 1.6f}));
    }
    EXPECT_NEAR(sides, 0.0f, 1e-4f);
    auto lintels = children_of<eng::MeshInstance3D>(frame);
    ASSERT_EQ(lintels.size(), 1u);
    // The absolute value accepts a beam turned either way round, since both cover the opening
    // alike.
    EXPECT_NEAR(std::fabs(glm::dot(world_axis(*lintels[0], {1, 0, 0}), gate.width_axis)), 1.0f,
                1e-5f);
    EXPECT_EQ(lintels[0]->mesh, eng::PrimitiveMesh::box({11.0f, 0.9f, 1.8f}));
    EXPECT_NEAR(lintels[0]->global_position().y, 5.6f, 1e-5f);
    auto signs = children_of<eng::Label3D>(frame);
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0]->text(), gate.title);
    EXPECT_EQ(signs[0]->font_size, 56);
    EXPECT_FLOAT_EQ(signs[0]->pixel_size, 0.007f);
    EXPECT_EQ(signs[0]->modulate, glm::vec4(0.92f, 0.84f, 0.62f, 1.0f));
    EXPECT_TRUE(Near(signs[0]->global_position(),
                     gate.centre + glm::vec3(0, game::Boundary::TITLE_HEIGHT, 0)));
    // The sign stands in the wall's plane, reading toward the village.
    const glm::vec3 normal = world_axis(*signs[0], {0, 0, 1});
    // Being perpendicular to the opening's width only puts the sign in the wall's plane; the next
    // check, against the direction to the centre, rejects one that faces out of the village.
    EXPECT_NEAR(glm::dot(normal, gate.width_axis), 0.0f, 1e-5f);
    EXPECT_GT(glm::dot(normal, -gate.centre), 0.0f);

    game::Door* door = doors[g];
    EXPECT_TRUE(Near(door->global_position(), gate.door_pos));
    EXPECT_EQ(dynamic_cast<eng::CollisionShape3D*>(door->body->child(0))->shape,
              eng::Shape::box(gate.door_size));
    EXPECT_EQ(door->requirements, Strings{gate.requirement});
    EXPECT_EQ(door->locked_message, gate.message);
    EXPECT_EQ(dynamic_cast<eng::MeshInstance3D*>(door->body->child(1))->material,
              world().stone_mat);
    EXPECT_FALSE(door->is_open);
  }
  // Counts the handlers of the whole game, so it also fails if a rebuilt or duplicated door leaves
  // an additional one behind.
  EXPECT_EQ(game_->puzzle_solved.handler_count(), 4u);
}

TEST_F(WorldTest, TheNorthDoorSealsTheChamberBehindTheKey) {
  // The tunnel through the north opening stays 7.6 m wide between the gate's pillars.
  auto pillars = children_of<eng::StaticBody3D>(node("Boundary/NorthGate"));
  ASSERT_EQ(pillars.size(), 2u);
  // Pillar centres are 4.6 off the axis and 1.6 wide, so their inner faces are at 3.8 on each
  // side.
  const float inner = std::fabs(pillars[0]->global_position().x) - 0.8f;
  EXPECT_NEAR(2.0f * inner, 7.6f, 1e-4f);

  game::Door* north = children_of<game::Door>(&world())[0];
  // Half the door's thickness of 0.8 is taken from its centre: -58.6 - 0.4 = -59.0.
  const float door_back = north->global_position().z - 0.4f;
  EXPECT_NEAR(door_back, -59.0f, 1e-4f);  // flat against the back wall's face
  eng::Label3D* back_sign = nullptr;
  for (auto* l : all_of<eng::Label3D>(node("Cave")))
    if (l->text() == "مفتاح المدينة المنسية") back_sign = l;
  ASSERT_NE(back_sign, nullptr);
  EXPECT_TRUE(Near(back_sign->global_position(), {0.0f, 3.4f, -58.15f}));
  // The door's front face is at -58.2 and the sign at -58.15, so the text stands 5 cm clear of it
  // instead of vanishing inside the door.
  EXPECT_GT(back_sign->global_position().z, north->global_position().z + 0.4f);  // before its face
  EXPECT_EQ(back_sign->font_size, 56);
  EXPECT_FLOAT_EQ(back_sign->pixel_size, 0.006f);
  EXPECT_EQ(back_sign->modulate, glm::vec4(0.95f, 0.85f, 0.55f, 1.0f));
}

TEST_F(WorldTest, GateDoorsOpenOnlyOnTheirOwnSolves) {
  auto doors = children_of<game::Door>(&world());
  ASSERT_EQ(doors.size(), 4u);
  // Named by build order, the same order as the table in the gate test above.
  game::Door *north = doors[0], *south = doors[1], *east = doors[2], *west = doors[3];
  game_->solve("cave_key", "المفتاح الأثري");
  EXPECT_TRUE(east->is_open);
  EXPECT_FALSE(west->is_open);
  for (const char* id :
       {"plates", "push", "mirror", "dials", "numbers", "disc", "maze", "levers", "seals"})
    game_->solve(id, id);
  // The solves above include "seals", the one entry in this door's list. No solve names the
  // requirements of the north and south doors, so those two stay shut.
  EXPECT_TRUE(west->is_open);
  EXPECT_FALSE(north->is_open);
  EXPECT_FALSE(south->is_open);

  // Clears what the solves and opening doors left behind, so the comparisons below see just the
  // three interactions.
  take_sounds();
  toasts.clear();
  north->point->interact(nullptr);
  south->point->interact(nullptr);
  east->point->interact(nullptr);  // open: nothing
  EXPECT_EQ(toasts, (Strings{"غابة الأسرار مقفولة في هذه النسخة — المرحلة الثانية.",
                             "الطريق القديم مقفول في هذه النسخة."}));
  // One sound for each locked door and none from the open east one, matching the two toasts.
  EXPECT_EQ(take_sounds(), (Strings{"wrong 0.80 -8.0", "wrong 0.80 -8.0"}));
}

TEST_F(WorldTest, CaveIsOneGroupWithMoundsTorchesAndThePedestal) {
  eng::Node3D* cave = node("Cave");
  ASSERT_NE(cave, nullptr);
  // With the group at the origin, the children's own positions equal world positions, so
  // CAVE_TORCHES can be compared with the flames and the lights alike.
  EXPECT_EQ(cave->global_position(), glm::vec3(0.0f));
  int mounds = 0, flames = 0;
  for (auto* m : children_of<eng::MeshInstance3D>(cave)) {
    if (m->mesh.kind != eng::PrimitiveMesh::Kind::Sphere) continue;
    // Spheres of radius 5 are mounds and the remaining ones must be torch flames, so a different
    // kind of sphere added to the cave would fail the checks in the other branch.
    if (m->mesh.radius == 5.0f) {
      ++mounds;
      EXPECT_EQ(m->scale(), glm::vec3(1.0f, 0.45f, 1.0f));
      EXPECT_EQ(m->mesh.radial_segments, 10);
    } else {
      EXPECT_FLOAT_EQ(m->mesh.radius, 0.14f);
      EXPECT_TRUE(m->material->emission_enabled);
      EXPECT_TRUE(Near(m->position(), CAVE_TORCHES[flames]));
      ++flames;
    }
  }
  EXPECT_EQ(mounds, 8);
  EXPECT_EQ(flames, 5);
  bool pedestal = false;
  for (auto* b : children_of<eng::StaticBody3D>(cave))
    pedestal |= b->position() == glm::vec3(0, 0.55f, -52) &&
                dynamic_cast<eng::CollisionShape3D*>(b->child(0))->shape ==
                    eng::Shape::box({1.6f, 1.1f, 1.6f});
  EXPECT_TRUE(pedestal);
  auto signs = children_of<eng::Label3D>(cave);
  // The first is the sign over the entrance; the second, on the back wall, is checked together
  // with the north door.
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_EQ(signs[0]->text(), "كهف المفتاح");
  EXPECT_EQ(signs[0]->position(), glm::vec3(0.0f, 6.2f, -19.4f));
  EXPECT_EQ(signs[0]->font_size, 64);
}

TEST_F(WorldTest, TeasersStandBeyondTheEastAndWestGates) {
  eng::Node3D* east = node("EastTeaser");
  eng::Node3D* west = node("WestTeaser");
  ASSERT_TRUE(east && west);
  EXPECT_EQ(east->position(), glm::vec3(48, 0, 0));
  EXPECT_EQ(west->position(), glm::vec3(-50, 0, 0));
  auto east_sign = children_of<eng::Label3D>(east);
  ASSERT_EQ(east_sign.size(), 1u);
  EXPECT_EQ(east_sign[0]->text(), "المدينة تحت الأرض\nالمرحلة الثانية");
  EXPECT_EQ(east_sign[0]->position(), glm::vec3(0, 2.2f, 0));
  auto ledge = children_of<eng::StaticBody3D>(east);
  ASSERT_EQ(ledge.size(), 1u);
  EXPECT_EQ(ledge[0]->position(), glm::vec3(0, 1.0f, 5.5f));
  EXPECT_EQ(dynamic_cast<eng::MeshInstance3D*>(ledge[0]->child(1))->material, world().rock_mat);

  auto columns = children_of<eng::StaticBody3D>(west);
  ASSERT_EQ(columns.size(), 4u);
  // Spacing of 2.6 from -4.0 gives -4.0, -1.4, 1.2 and 3.8 within the teaser group, which itself
  // stands at x -50.
  for (int j = 0; j < 4; ++j)
    EXPECT_TRUE(Near(columns[std::size_t(j)]->position(), {-4.0f + 2.6f * float(j), 3.0f, -6.0f}));
  auto west_sign = children_of<eng::Label3D>(west);
  ASSERT_EQ(west_sign.size(), 1u);
  EXPECT_EQ(west_sign[0]->text(), "المعبد الأخير");
  EXPECT_EQ(west_sign[0]->font_size, 64);
  // Before the colonnade's front faces, reading toward the gate, not buried among the columns.
  EXPECT_GT(west_sign[0]->position().z, -6.0f + 0.7f);
  EXPECT_LT(west_sign[0]->position().z, -6.0f + 1.0f);
  // Both names in the one ink of the great names.
  EXPECT_EQ(east_sign[0]->modulate, glm::vec4(game::palette::TITLE_INK, 1.0f));
  EXPECT_EQ(west_sign[0]->modulate, east_sign[0]->modulate);
}

// --- where a walker can go ------------------------------------------------------------------

// A walker of the player's radius on a 0.25 m grid, blocked by every box on layer 1 that stands
// between its knees and its head.
class Walkable {
 public:
  // The grid covers x from -70 to 70 and z from -75 to 70, which takes in the ring, the cave and
  // both teasers.
  static constexpr float CELL = 0.25f, X0 = -70.0f, Z0 = -75.0f, RADIUS = 0.34f;
  static constexpr int NX = 560, NZ = 580;

  // Marks the cells once from the boxes as they stand now. A door that opens later does not show
  // in an existing grid, so a new one has to be built after such a change.
  explicit Walkable(eng::Node* world) : blocked_(std::size_t(NX) * NZ, false) {
    for (auto* shape : all_of<eng::CollisionShape3D>(world)) {
      auto* body = dynamic_cast<eng::StaticBody3D*>(shape->parent());
      if (!body || !(body->collision_layer & game::LAYER_WORLD) ||
          shape->shape.kind != eng::Shape::Kind::Box)
        continue;
      const glm::mat4 m = shape->global_transform();
      const glm::vec3 h = shape->shape.size * 0.5f;
      const glm::vec3 c(m[3]);
      // Skips boxes that end below the knees, such as the ground with its top at 0, and those that
      // begin above the head. The height test assumes upright boxes.
      if (c.y + h.y < 0.25f || c.y - h.y > 1.72f) continue;
      const glm::mat4 inv = glm::inverse(m);
      // Half the footprint's diagonal plus the walker's radius, so the searched square holds the
      // box's whole blocked area however it is turned about the vertical.
      const float reach = std::hypot(h.x, h.z) + RADIUS;
      for (int iz = cell(c.z - reach, Z0); iz <= cell(c.z + reach, Z0); ++iz)
        for (int ix = cell(c.x - reach, X0); ix <= cell(c.x + reach, X0); ++ix) {
          // A box near the rim can reach outside the grid, where the flat index would run into
          // another row or past the end.
          if (ix < 0 || iz < 0 || ix >= NX || iz >= NZ) continue;
          // Takes the cell's centre, at the height of the box's own centre, into the box's frame,
          // where a turned wall becomes a plain comparison on x and z.
          const glm::vec3 local(
              inv * glm::vec4(X0 + (ix + 0.5f) * CELL, c.y, Z0 + (iz + 0.5f) * CELL, 1));
          // Growing the box by the radius lets the walker be treated as a point. A wall 1.2 thick
          // blocks centres within 0.6 + 0.34 = 0.94 of its middle. The corners stay square, so
          // they block a little more than a round walker would need.
          if (std::fabs(local.x) <= h.x + RADIUS && std::fabs(local.z) <= h.z + RADIUS)
            blocked_[std::size_t(iz) * NX + std::size_t(ix)] = true;
        }
    }
  }

  // Every cell reachable from (x, z).
  std::vector<bool> reach_from(float x, float z) const {
    // Floods outward from the start, breadth first. The start cell itself is not checked for being
    // blocked, so callers must pick a free spot inside the grid.
    std::vector<bool> seen(blocked_.size(), false);
    std::deque<std::size_t> todo{index(x, z)};
    seen[todo.front()] = true;
    while (!todo.empty()) {
      const std::size_t i = todo.front();
      todo.pop_front();
      const int ix = int(i % NX), iz = int(i / NX);
      // No diagonal steps, so the flood cannot slip between two blocked cells that touch only at a
      // corner.
      const int next[4][2] = {{ix + 1, iz}, {ix - 1, iz}, {ix, iz + 1}, {ix, iz - 1}};
      for (const auto& n : next) {
        // Must come before the flat index is formed: a column of NX would otherwise land at the
        // start of the next row.
        if (n[0] < 0 || n[1] < 0 || n[0] >= NX || n[1] >= NZ) continue;
        const std::size_t j = std::size_t(n[1]) * NX + std::size_t(n[0]);
        if (seen[j] || blocked_[j]) continue;
        // Marked when queued rather than when taken out, so a cell reached from several sides
        // enters the queue once.
        seen[j] = true;
        todo.push_back(j);
      }
    }
    return seen;
  }
  // Row by row along x. The point (0, 10) is column 280 of row 340, hence 340 * 560 + 280 =
  // 190680. The range is not checked, so the point must lie in the grid.
  static std::size_t index(float x, float z) {
    return std::size_t(cell(z, Z0)) * NX + std::size_t(cell(x, X0));
  }

 private:
  // Rounds down rather than toward zero, so a point just before the origin gives -1 and fails the
  // range check instead of counting as cell 0.
  static int cell(float v, float origin) { return int(std::floor((v - origin) / CELL)); }
  std::vector<bool> blocked_;
};

TEST_F(WorldTest, TheCaveOpensOnlyOntoTheVillageAndTheGatesHoldTheRing) {
  struct Spot {
    const char* what;
    float x, z;
  };
  const Spot inside[] = {{"plaza", 0, 8},
                         {"cave tunnel", 0, -30},
                         {"before the key", 0, -50},
                         {"chamber east corner", 6.3f, -45},
                         {"chamber west corner", -6.3f, -45},
                         {"behind the pedestal", 3, -57}};
  // Several of these lie just across a wall from an inside spot, such as (10, -45) against the
  // chamber's east corner at (6.3, -45), so a gap between wall boxes shows up as a reachable cell.
  const Spot outside[] = {{"beside the chamber", 10, -45}, {"beyond the corner", 6.5f, -41},
                          {"behind the chamber", 0, -62},  {"east teaser", 48, 0},
                          {"west teaser", -50, 0},         {"south road", 0, 45},
                          {"north-east", 30, -40}};
  {
    // Built while the four doors are still shut, so a teaser or the south road could be reached
    // only through a hole in the ring.
    const Walkable shut(&world());
    const auto reach = shut.reach_from(0.0f, 10.0f);
    for (const Spot& s : inside) EXPECT_TRUE(reach[Walkable::index(s.x, s.z)]) << s.what;
    for (const Spot& s : outside) EXPECT_FALSE(reach[Walkable::index(s.x, s.z)]) << s.what;
  }
  // Taking the key opens the way east.
  game_->solve("cave_key", "المفتاح الأثري");
  // A new grid, since the first one was fixed while the east door was shut. The spot at (48, 0) is
  // the one listed above as out of reach, so the solve alone accounts for the difference.
  const Walkable east_open(&world());
  EXPECT_TRUE(east_open.reach_from(0.0f, 10.0f)[Walkable::index(48, 0)]);
}

}  // namespace

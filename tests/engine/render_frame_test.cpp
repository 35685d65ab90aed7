// The renderer's CPU side, headless: the walk of the tree, the per-place light lists, the shadow
// map's placement and the colour grading's inverse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <memory>
#include <vector>

#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/light_grid.h"
#include "engine/render/internal/scene_collector.h"
#include "engine/render/internal/shadow_fit.h"
#include "engine/scene/scene_tree.h"

namespace {

using eng::FrameScene;
using eng::LightGrid;
using eng::LightItem;
using eng::SceneCollector;

eng::MaterialRef material(const glm::vec3& c) {
  auto m = std::make_shared<eng::Material>();
  m->albedo = glm::vec4(c, 1.0f);
  return m;
}

eng::MeshInstance3D* mesh(eng::Node& parent, const eng::PrimitiveMesh& m, eng::MaterialRef mat,
                          const glm::vec3& pos = glm::vec3(0.0f)) {
  auto* n = parent.add<eng::MeshInstance3D>();
  n->mesh = m;
  n->material = std::move(mat);
  n->set_position(pos);
  return n;
}

TEST(RenderCollect, PlacesThingsInTheWorldThroughEveryKindOfParent) {
  eng::SceneTree tree;
  auto* group = tree.root().add<eng::Node3D>("Group");
  group->set_position({10, 0, 0});
  group->set_rotation({0, glm::radians(90.0f), 0});  // +z turns toward +x
  auto* plain = group->add<eng::Node>("Plain");      // not in space: passes its parent's frame on
  auto* box = mesh(*plain, eng::PrimitiveMesh::box({2, 1, 4}), material({1, 0, 0}), {0, 0, 1});
  auto* lamp = plain->add<eng::SpotLight3D>();
  lamp->range = 7;
  lamp->angle_deg = 30;

  SceneCollector c;
  FrameScene f;
  c.collect(tree.root(), f);
  ASSERT_EQ(f.draws.size(), 1u);
  const glm::mat4 want = box->global_transform();
  EXPECT_LT(glm::length(glm::vec3(f.draws[0].model[3]) - glm::vec3(want[3])), 1e-5f);
  EXPECT_NEAR(f.draws[0].model[3].x, 11.0f, 1e-5f);
  // The unit box stretched by the box's size: its x axis now runs along world -z, 2 m long.
  EXPECT_LT(glm::length(glm::vec3(f.draws[0].model[0]) - glm::vec3(0, 0, -2)), 1e-5f);
  // The bounding sphere holds the box: half its diagonal.
  EXPECT_NEAR(f.draws[0].radius, 0.5f * std::sqrt(4.0f + 1.0f + 16.0f), 1e-4f);
  ASSERT_EQ(f.lights.size(), 1u);
  EXPECT_TRUE(f.lights[0].spot);
  EXPECT_NEAR(f.lights[0].cos_cone, std::cos(glm::radians(30.0f)), 1e-6f);
  EXPECT_LT(glm::length(f.lights[0].direction - glm::vec3(-1, 0, 0)), 1e-5f);  // local -z
}

TEST(RenderCollect, HiddenBranchesAreLeftOutButTheirCameraCounts) {
  eng::SceneTree tree;
  auto& root = tree.root();
  auto* cam_a = root.add<eng::Camera3D>();
  cam_a->current = true;
  cam_a->fov_deg = 50;
  auto* hidden = root.add<eng::Node3D>("Hidden");
  hidden->set_visible(false);
  mesh(*hidden, eng::PrimitiveMesh::box({1, 1, 1}), material({1, 1, 1}));
  hidden->add<eng::OmniLight3D>();
  auto* label = hidden->add<eng::Label3D>();
  label->set_text("مخفي");
  auto* cam_b = hidden->add<eng::Camera3D>();  // the last current camera wins, hidden or not
  cam_b->current = true;
  cam_b->fov_deg = 60;
  root.add<eng::Camera3D>()->fov_deg = 70;  // not current: ignored
  auto* dark = root.add<eng::OmniLight3D>();
  dark->energy = 0;  // gives no light: left out

  SceneCollector c;
  FrameScene f;
  c.collect(root, f);
  EXPECT_TRUE(f.draws.empty());
  EXPECT_TRUE(f.lights.empty());
  EXPECT_TRUE(f.labels.empty());
  EXPECT_TRUE(f.camera.found);
  EXPECT_EQ(f.camera.fov_deg, 60.0f);
}

TEST(RenderCollect, EqualValuesShareIdsAndScenesCanBeForgotten) {
  eng::SceneTree tree;
  auto& root = tree.root();
  for (int i = 0; i < 24; ++i)
    mesh(root, eng::PrimitiveMesh::box({1.0f + float(i), 1, 1}), material({0.5f, 0.5f, 0.5f}));
  mesh(root, eng::PrimitiveMesh::cylinder(0.2f, 0.2f, 3), material({0.5f, 0.5f, 0.5f}));
  mesh(root, eng::PrimitiveMesh::cylinder(13, 13, 0.12f), material({0.6f, 0.5f, 0.5f}));
  SceneCollector c;
  FrameScene f;
  c.collect(root, f);
  EXPECT_EQ(c.meshes().size(), 2u);     // one unit box, one unit cylinder
  EXPECT_EQ(c.materials().size(), 2u);  // two values among 26 objects
  EXPECT_EQ(f.draws[0].material, f.draws[24].material);
  EXPECT_NE(f.draws[24].material, f.draws[25].material);

  // Once the scene is replaced its materials go unused, and forgetting them starts afresh.
  root.remove_child(root.child(0));
  for (int i = 0; i < 3; ++i) c.collect(root, f);
  EXPECT_EQ(c.unused_materials(2), 0u);
  while (root.child_count()) root.remove_child(root.child(0));
  for (int i = 0; i < 3; ++i) c.collect(root, f);
  EXPECT_EQ(c.unused_materials(2), 2u);
  c.reset();
  EXPECT_TRUE(c.materials().empty());
  EXPECT_TRUE(c.meshes().empty());
}

LightItem lamp(float x, float z, float range, float energy = 1.0f) {
  LightItem l;
  l.position = {x, 2, z};
  l.range = range;
  l.color = glm::vec3(energy);
  return l;
}

// The light indices listed for the cell under a point of the ground.
std::vector<int> lights_at(const LightGrid& g, float x, float z) {
  const int cx = int(std::floor((x - g.origin().x) / g.cell_size()));
  const int cz = int(std::floor((z - g.origin().y) / g.cell_size()));
  std::vector<int> out;
  if (cx < 0 || cz < 0 || cx >= g.cells_x() || cz >= g.cells_z()) return out;
  for (std::uint8_t s : g.cell(cx, cz))
    if (s != LightGrid::EMPTY) out.push_back(s);
  return out;
}

TEST(RenderLightGrid, EveryPlaceListsTheLightsThatReachIt) {
  std::vector<LightItem> lights = {lamp(0, 0, 5), lamp(8, 0, 5), lamp(30, -20, 9)};
  LightGrid g;
  g.build(lights);
  // Every ground point within a light's range is in a cell that lists it; points far from all
  // lights list none of them.
  for (float x = -40; x <= 45; x += 0.7f) {
    for (float z = -35; z <= 12; z += 0.7f) {
      const std::vector<int> listed = lights_at(g, x, z);
      for (int i = 0; i < int(lights.size()); ++i) {
        const float d =
            glm::length(glm::vec2(x, z) - glm::vec2(lights[i].position.x, lights[i].position.z));
        const bool has = std::find(listed.begin(), listed.end(), i) != listed.end();
        if (d < lights[i].range) {
          ASSERT_TRUE(has) << "light " << i << " at " << x << ", " << z;
        }
        if (d > lights[i].range + 2.0f * std::sqrt(2.0f) * g.cell_size()) {
          ASSERT_FALSE(has) << "light " << i << " at " << x << ", " << z;
        }
      }
    }
  }
}

TEST(RenderLightGrid, ACrowdedPlaceKeepsItsStrongestLights) {
  // Twelve lights over one spot, of rising energy: the spot keeps the strongest few, strongest
  // first. A spot light there, stronger than all, is not listed: every pixel weighs it.
  std::vector<LightItem> lights;
  for (int i = 0; i < 12; ++i) lights.push_back(lamp(0.1f * float(i), 0, 6, 1.0f + float(i)));
  LightItem spot = lamp(0.3f, 0.1f, 6, 50.0f);
  spot.spot = true;
  spot.cos_cone = 0.9f;
  lights.insert(lights.begin() + 5, spot);  // index 5: the lamps from 5 on move up by one
  LightGrid g;
  g.build(lights);
  std::vector<int> strongest;
  for (int i = 0; i < LightGrid::SLOTS; ++i) strongest.push_back(12 - i);
  EXPECT_EQ(lights_at(g, 0.5f, 0.2f), strongest);
}

TEST(RenderLightGrid, NoLightsMeansEmptyCells) {
  LightGrid g;
  g.build({});
  EXPECT_TRUE(lights_at(g, 0, 0).empty());
  EXPECT_TRUE(std::all_of(g.slots().begin(), g.slots().end(),
                          [](std::uint8_t s) { return s == LightGrid::EMPTY; }));
}

eng::ShadowRequest covering(const glm::vec3& centre) {
  eng::ShadowRequest r;
  r.centre = centre;
  r.radius = 90.0f;
  r.light_direction = {-0.472f, -0.643f, -0.604f};
  r.map_size = 2048;
  r.snap_texels = 64;
  return r;
}

TEST(RenderShadowFit, CoversTheReachRoundItsCentre) {
  for (const glm::vec3 centre : {glm::vec3(3, 1.6f, 17), glm::vec3(-40.3f, 7.1f, 0.2f)}) {
    const eng::ShadowRequest r = covering(centre);
    const eng::ShadowView v = eng::fit_shadow(r);
    // Points on the sphere, every way round, land inside the map and its depth range.
    for (int i = 0; i < 26; ++i) {
      const glm::vec3 d(float(i % 3) - 1.0f, float(i / 3 % 3) - 1.0f, float(i / 9) - 1.0f);
      if (d == glm::vec3(0.0f)) continue;
      const glm::vec3 m =
          glm::vec3(v.to_map * glm::vec4(centre + r.radius * glm::normalize(d), 1.0f));
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(m[k], 0.0f) << i;
        EXPECT_LE(m[k], 1.0f) << i;
      }
    }
    EXPECT_NEAR(v.texel, 2.0f * v.radius / 2048.0f, 1e-6f);
    EXPECT_LT(v.radius, 1.2f * r.radius) << "the snapping's margin stays small";
  }
}

TEST(RenderShadowFit, CastersTowardTheSunStayInDepthRange) {
  eng::ShadowRequest r = covering({0, 1.6f, 17});
  const eng::ShadowView plain = eng::fit_shadow(r);
  // A tower 150 m off toward the sun still writes depth the map keeps.
  const glm::vec3 tower = plain.centre + 150.0f * -glm::normalize(r.light_direction);
  EXPECT_LT((plain.to_map * glm::vec4(tower, 1.0f)).z, 0.0f);
  r.caster_reach = 160.0f;
  const glm::vec4 m = eng::fit_shadow(r).to_map * glm::vec4(tower, 1.0f);
  EXPECT_GE(m.z, 0.0f);
  EXPECT_LE(m.z, 1.0f);
}

TEST(RenderShadowFit, SmallStepsOfTheCameraMoveTheMapInWholeTexels) {
  eng::ShadowRequest fine = covering({0, 1.6f, 17});
  fine.snap_texels = 1;
  const eng::ShadowView a = eng::fit_shadow(fine);
  fine.centre = {0.013f, 1.6f, 16.991f};
  const eng::ShadowView b = eng::fit_shadow(fine);
  // A fixed world point sits at the same place within its texel in both maps: edges hold still.
  const glm::vec4 p(-4.2f, 0.0f, 5.3f, 1.0f);
  const glm::vec2 ta = glm::vec2(a.to_map * p) * 2048.0f, tb = glm::vec2(b.to_map * p) * 2048.0f;
  const glm::vec2 d = ta - tb;
  EXPECT_NEAR(d.x, std::round(d.x), 1e-2f);
  EXPECT_NEAR(d.y, std::round(d.y), 1e-2f);
}

TEST(RenderGrade, UngradeFindsTheSceneColourOfAScreenColour) {
  eng::Environment env;
  env.tonemap_filmic = true;
  env.exposure = 1.05f;
  env.adjustments_enabled = true;
  env.saturation = 1.12f;
  env.contrast = 1.06f;
  const eng::ColorGrade g = eng::ColorGrade::of(env);
  for (const glm::vec3 c : {glm::vec3(0.95f, 0.9f, 0.75f), glm::vec3(0.95f, 0.85f, 0.6f),
                            glm::vec3(0.3f, 0.5f, 0.7f), glm::vec3(0.1f, 0.1f, 0.1f)}) {
    const glm::vec3 back = eng::grade(g, eng::ungrade(g, c));
    EXPECT_LT(glm::length(back - c), 2e-3f) << c.r << ", " << c.g << ", " << c.b;
  }
  // Without grading the path is only the sRGB curve.
  const eng::ColorGrade none = eng::ColorGrade::of(eng::Environment{});
  EXPECT_LT(glm::length(eng::grade(none, eng::linear_from_srgb({0.5f, 0.2f, 0.9f})) -
                        glm::vec3(0.5f, 0.2f, 0.9f)),
            1e-4f);
}

}  // namespace

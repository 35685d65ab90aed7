// What stands between the camera and the hero fades out, and only that: the well's roof seen from
// above, the hedges the camera slides through after the maze's trap; a roof behind him stays.
#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "game/player/occluder_fade.h"
#include "game/player/player_figure.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"
#include "game/world/world.h"

namespace session_test {
namespace {

using game::OccluderFade;

constexpr glm::vec3 WELL{3.5f, 0.0f, 4.0f};
constexpr glm::vec3 MAZE_TRAP{13.6f, 0.3f, -8.2f};       // the trap cell's centre, world
constexpr glm::vec3 MAZE_ENTRANCE{11.2f, 0.6f, -17.8f};  // where the trap sends him
constexpr glm::vec3 HEDGE{2.4f, 2.2f, 2.4f};             // a hedge block's mesh

// The child of `group` (a node of the world by name) that is a mesh of this size.
eng::MeshInstance3D* mesh_of(eng::Node& world, const std::string& group, const glm::vec3& size) {
  eng::Node* g = world.find_child(group);
  if (!g) return nullptr;
  for (const auto& c : g->children())
    if (auto* m = dynamic_cast<eng::MeshInstance3D*>(c.get()); m && m->mesh.size == size) return m;
  return nullptr;
}

std::vector<eng::MeshInstance3D*> faded(eng::Node& n, std::vector<eng::MeshInstance3D*> out = {}) {
  if (auto* m = dynamic_cast<eng::MeshInstance3D*>(&n); m && m->fade() < 1.0f) out.push_back(m);
  for (const auto& c : n.children()) out = faded(*c, std::move(out));
  return out;
}

// The maze hedge block whose cell holds the world point (x, z).
eng::MeshInstance3D* hedge_at(eng::Node& n, const glm::vec3& p) {
  if (auto* m = dynamic_cast<eng::MeshInstance3D*>(&n); m && m->mesh.size == HEDGE) {
    const glm::vec3 c = m->global_position();
    if (std::abs(c.x - p.x) < 1.0f && std::abs(c.z - p.z) < 1.0f) return m;
  }
  for (const auto& c : n.children())
    if (eng::MeshInstance3D* m = hedge_at(*c, p)) return m;
  return nullptr;
}

class OccluderFadeTest : public SessionFixture {
 protected:
  // Sent back to the entrance by the trap, the camera high to the north-east of him.
  void after_the_trap_looking_down() {
    s().camera().set_yaw(0.75f * glm::pi<float>());
    s().camera().pitch = -0.6f;
    h().frames(40);
  }

  // Beside the well's west rim; the camera, at yaw a quarter turn, high above the well east of
  // him, looks down at him through its roof.
  void by_the_well(float yaw) {
    h().teleport(WELL + glm::vec3(-2.1f, 0.0f, 0.0f), glm::pi<float>());
    s().camera().set_yaw(yaw);
    s().camera().pitch = -0.6f;
    h().frames(40);
  }
};

TEST_F(OccluderFadeTest, TheWellsRoofFadesWhileItHidesTheHeroAndNotWhenItIsBehindHim) {
  launch();
  new_game_and_settle();
  // The board of the well's pitched roof on the east side, toward the camera.
  eng::MeshInstance3D* roof = mesh_of(s().world(), "Well", {3.2f, 0.12f, 1.4f});
  ASSERT_NE(roof, nullptr);
  EXPECT_EQ(roof->fade(), 1.0f);

  by_the_well(0.5f * glm::pi<float>());
  EXPECT_NEAR(roof->fade(), OccluderFade::FADED, 1e-4f);
  const auto& way = s().occluders().in_the_way();
  EXPECT_NE(std::find(way.begin(), way.end(), roof), way.end());
  // Nothing of the hero's own fades, and nothing on the far side of him.
  const glm::vec3 eye = s().camera().get_camera()->global_position();
  const glm::vec3 chest = player().global_position() + glm::vec3(0.0f, 1.0f, 0.0f);
  for (eng::MeshInstance3D* m : faded(s().world())) {
    const glm::vec3 c(m->global_transform()[3]);
    EXPECT_LT(glm::dot(c - eye, chest - eye), glm::dot(chest - eye, chest - eye) + 4.0f)
        << m->name() << " beyond the hero";
  }
  EXPECT_TRUE(faded(player()).empty());

  // The camera swings round to his west: the well, now behind him, comes back within 0.25 s.
  s().camera().set_yaw(-0.5f * glm::pi<float>());
  h().frames(4);  // the rig turns at its next step
  h().frames(15);
  EXPECT_EQ(roof->fade(), 1.0f);
  EXPECT_TRUE(s().occluders().in_the_way().empty()) << s().occluders().in_the_way()[0]->name();
}

TEST_F(OccluderFadeTest, TheFadeEasesOutOverAFifthOfASecond) {
  launch();
  new_game_and_settle();
  // The board of the well's pitched roof on the east side, toward the camera.
  eng::MeshInstance3D* roof = mesh_of(s().world(), "Well", {3.2f, 0.12f, 1.4f});
  ASSERT_NE(roof, nullptr);
  by_the_well(-0.5f * glm::pi<float>());  // the well behind him
  ASSERT_EQ(roof->fade(), 1.0f);
  s().camera().set_yaw(0.5f * glm::pi<float>());
  // The first frame it stands in the way, it has not faded yet; six frames on, half way.
  int frames = 0;
  while (s().occluders().in_the_way().empty() && frames < 120) {
    h().frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 120);
  EXPECT_GT(roof->fade(), 0.9f);
  h().frames(6);
  EXPECT_NEAR(roof->fade(), 0.5f * (1.0f + OccluderFade::FADED), 0.1f);
  h().frames(8);
  EXPECT_NEAR(roof->fade(), OccluderFade::FADED, 1e-4f);
}

TEST_F(OccluderFadeTest, AfterTheTrapTheHedgeBetweenAHighCameraAndTheHeroFadesAndNoOther) {
  launch();
  new_game_and_settle();
  h().teleport(MAZE_TRAP, glm::pi<float>());
  h().frames(60);
  const glm::vec3 at = player().global_position();
  ASSERT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(MAZE_ENTRANCE.x, MAZE_ENTRANCE.z)), 0.5f)
      << "sent back";
  after_the_trap_looking_down();
  // The hedge north-east of the entrance stands between the camera and his feet; the one
  // south-west of him, beyond him, does not fade.
  eng::MeshInstance3D* between = hedge_at(s().world(), MAZE_ENTRANCE + glm::vec3(2.4f, 0, -2.4f));
  eng::MeshInstance3D* beyond = hedge_at(s().world(), MAZE_ENTRANCE + glm::vec3(-2.4f, 0, 2.4f));
  ASSERT_NE(between, nullptr);
  ASSERT_NE(beyond, nullptr);
  EXPECT_NEAR(between->fade(), OccluderFade::FADED, 1e-4f);
  EXPECT_EQ(beyond->fade(), 1.0f);
  EXPECT_TRUE(faded(player()).empty());
}

// Frames of the plaza at the start, of the hero beside the well seen through its roof, and of him
// at the maze's entrance after the trap, seen over a hedge: in each, his chest shows, for hiding
// the figure changes the pixel there.
TEST_F(OccluderFadeTest, RenderedFramesShowTheHeroThroughWhatStandsInTheWay) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  launch(W, H);
  if (!h().ok()) GTEST_SKIP() << h().error();
  new_game_and_settle();
  const fs::path dir = QARM_ARTIFACT_DIR;
  fs::create_directories(dir);
  // How far hiding the figure changes the pixels at his shins and his chest, the less of the two.
  auto seen = [&](const std::string& name) {
    Frame with, without;
    EXPECT_TRUE(h().render_frame(with.rgba));
    if (!name.empty()) {
      EXPECT_TRUE(eng::write_png(dir / (name + ".png"), W, H, with.rgba));
    }
    player().model->set_visible(false);
    EXPECT_TRUE(h().render_frame(without.rgba));
    player().model->set_visible(true);
    const auto m = eng::camera_matrices(*s().camera().get_camera(), float(W) / float(H));
    const glm::vec3 across = glm::vec3(s().camera().get_camera()->global_transform()[0]);
    float least = 1.0f;
    for (float y : {0.3f, 1.3f}) {
      float most = 0.0f;  // the legs stand apart: across the figure, the largest change
      for (float x : {-0.1f, 0.0f, 0.1f}) {
        glm::vec2 px;
        const glm::vec3 p = player().global_position() + glm::vec3(0, y, 0) + x * across;
        EXPECT_TRUE(eng::project_to_pixel(m, p, W, H, px));
        most = std::max(most, glm::distance(with.at(px, 1), without.at(px, 1)));
      }
      least = std::min(least, most);
    }
    return least;
  };
  EXPECT_TRUE(s().occluders().in_the_way().empty());
  EXPECT_GT(seen("fade_plaza_start"), 0.08f);

  by_the_well(0.5f * glm::pi<float>());
  ASSERT_FALSE(s().occluders().in_the_way().empty());
  EXPECT_GT(seen("fade_well_roof"), 0.05f);
  // Drawn whole, what stood in the way would hide him.
  for (eng::MeshInstance3D* m : s().occluders().in_the_way()) m->set_fade(1.0f);
  EXPECT_LT(seen(""), 0.02f);

  h().teleport(MAZE_TRAP, glm::pi<float>());
  h().frames(60);
  after_the_trap_looking_down();
  ASSERT_FALSE(s().occluders().in_the_way().empty());
  EXPECT_GT(seen("fade_maze_after_trap"), 0.05f);
  for (eng::MeshInstance3D* m : s().occluders().in_the_way()) m->set_fade(1.0f);
  EXPECT_LT(seen(""), 0.02f);
}

// A small scene: the camera 6 m south of the player, looking at him. What stands between fades,
// whatever its shape, turn or scale; what stands beyond him, beside the lines or hidden does not;
// a mesh added later is found at the next walk, and a freed one is let go.
TEST(OccluderFadeScene, OnlyWhatCrossesTheLinesFadesAndTheWalkFollowsTheScene) {
  eng::SceneTree tree;
  auto* scene = tree.root().add<eng::Node3D>("Scene");
  auto* player = tree.root().add<eng::Node3D>("Player");
  auto* camera = tree.root().add<eng::Node3D>("Camera");
  camera->set_position({0.0f, 2.0f, 6.0f});
  auto* fade = tree.root().add<OccluderFade>();
  fade->watch(scene, player, camera);
  auto mesh = [&](eng::Node* parent, const eng::PrimitiveMesh& m, const glm::vec3& at) {
    auto* n = parent->add<eng::MeshInstance3D>();
    n->mesh = m;
    n->set_position(at);
    return n;
  };
  auto* group = scene->add<eng::Node3D>("Turned");
  group->set_position({0.0f, 0.0f, 3.0f});
  group->set_rotation({0.0f, 0.7f, 0.0f});
  group->set_scale(glm::vec3(2.0f));
  struct Case {
    const char* what;
    eng::MeshInstance3D* mesh;
    bool fades;
  };
  auto* hidden = mesh(scene, eng::PrimitiveMesh::box({3, 3, 0.2f}), {0, 1, 4});
  hidden->set_visible(false);
  const Case cases[] = {
      {"a pane between", mesh(scene, eng::PrimitiveMesh::box({1, 1, 0.1f}), {0, 1.5f, 2}), true},
      {"a ball in a turned, grown group",
       mesh(group, eng::PrimitiveMesh::sphere(0.2f, 0.4f), {0, 0.5f, 0}), true},
      {"a low wall before his feet",
       mesh(scene, eng::PrimitiveMesh::box({0.4f, 0.5f, 0.3f}), {0, 0.25f, 0.6f}), true},
      {"a wall beyond him", mesh(scene, eng::PrimitiveMesh::box({4, 4, 0.2f}), {0, 1, -1}), false},
      {"a post beside the lines",
       mesh(scene, eng::PrimitiveMesh::cylinder(0.1f, 0.1f, 3), {2, 1.5f, 3}), false},
      {"a hidden screen", hidden, false},
  };
  for (int i = 0; i < 15; ++i) fade->update(1.0f / 60.0f);
  for (const Case& c : cases)
    EXPECT_EQ(c.mesh->fade(), c.fades ? OccluderFade::FADED : 1.0f) << c.what;

  // Added after the first walk: found by the next, two seconds on.
  auto* late = mesh(scene, eng::PrimitiveMesh::box({1, 1, 0.1f}), {0, 1.5f, 4.5f});
  fade->update(1.0f / 60.0f);
  EXPECT_EQ(late->fade(), 1.0f);
  for (int i = 0; i < 150; ++i) fade->update(1.0f / 60.0f);
  EXPECT_EQ(late->fade(), OccluderFade::FADED);

  // The camera turns round to his north: everything eases back, and a freed mesh is let go.
  cases[0].mesh->queue_free();
  tree.advance(0.0);
  camera->set_position({0.0f, 2.0f, -6.0f});
  for (int i = 0; i < 150; ++i) fade->update(1.0f / 60.0f);
  for (const Case& c : cases) {
    if (c.mesh != cases[0].mesh && c.mesh != cases[3].mesh) {
      EXPECT_EQ(c.mesh->fade(), 1.0f) << c.what;
    }
  }
  EXPECT_EQ(late->fade(), 1.0f);
  EXPECT_EQ(fade->tracked(), 6u);
  EXPECT_EQ(cases[3].mesh->fade(), OccluderFade::FADED) << "the wall now stands between";
}

}  // namespace
}  // namespace session_test

namespace {

using game::OccluderFade;

// A stele (a solid slab with its words just off its face) and a torch (a pole with its flame on
// top) between the camera and him, and a sign of another group beside them.
TEST(OccluderFadeScene, TheWordsAndTheFlameOfAFadedThingFadeWithIt) {
  eng::SceneTree tree;
  auto* scene = tree.root().add<eng::Node3D>("Scene");
  auto* player = tree.root().add<eng::Node3D>("Player");
  auto* camera = tree.root().add<eng::Node3D>("Camera");
  camera->set_position({0.0f, 1.2f, 6.0f});
  auto* fade = tree.root().add<OccluderFade>();
  fade->watch(scene, player, camera);

  auto* stele = scene->add<eng::Node3D>("Stele");
  stele->set_position({0.0f, 0.0f, 3.0f});
  auto* body = stele->add<eng::StaticBody3D>();
  body->set_position({0.0f, 0.9f, 0.0f});
  auto* slab = body->add<eng::MeshInstance3D>();
  slab->mesh = eng::PrimitiveMesh::box({1.3f, 1.8f, 0.3f});
  auto* words = stele->add<eng::Label3D>();
  words->set_position({0.0f, 1.25f, 0.22f});
  words->outline_modulate.a = 0.85f;
  // Another group's sign an arm's length off: not the stele's.
  auto* other = scene->add<eng::Node3D>("Other")->add<eng::Label3D>();
  other->set_position({0.0f, 1.25f, 3.4f});

  auto* torch = scene->add<eng::Node3D>("Torch");
  torch->set_position({0.0f, 0.0f, 1.0f});
  auto* pole = torch->add<eng::MeshInstance3D>();
  pole->mesh = eng::PrimitiveMesh::cylinder(0.08f, 0.08f, 1.8f, 6, 1);
  pole->set_position({0.0f, 0.9f, 0.0f});
  auto* flame = torch->add<eng::MeshInstance3D>();
  flame->mesh = eng::PrimitiveMesh::sphere(0.16f, 0.32f, 8, 4);
  flame->set_position({0.0f, 1.9f, 0.0f});
  eng::Material glow;
  glow.emission_enabled = true;
  flame->material = std::make_shared<const eng::Material>(glow);
  // The lines to his head pass below the flame: only its pole stands across them.
  for (int i = 0; i < 15; ++i) fade->update(1.0f / 60.0f);
  ASSERT_EQ(slab->fade(), OccluderFade::FADED);
  ASSERT_EQ(pole->fade(), OccluderFade::FADED);
  EXPECT_FLOAT_EQ(words->modulate.a, OccluderFade::FADED);
  EXPECT_FLOAT_EQ(words->outline_modulate.a, 0.85f * OccluderFade::FADED);
  EXPECT_EQ(flame->fade(), OccluderFade::FADED);
  EXPECT_FLOAT_EQ(other->modulate.a, 1.0f);

  // All of it comes back with the camera beyond him.
  camera->set_position({0.0f, 1.2f, -6.0f});
  for (int i = 0; i < 30; ++i) fade->update(1.0f / 60.0f);
  EXPECT_EQ(slab->fade(), 1.0f);
  EXPECT_EQ(flame->fade(), 1.0f);
  EXPECT_FLOAT_EQ(words->modulate.a, 1.0f);
  EXPECT_FLOAT_EQ(words->outline_modulate.a, 0.85f);
}

}  // namespace

// The follow camera in the tight places of the real game: a wall at the hero's back, a room's
// corner, a doorway, the maze, under a roof, and the spots things are used from. In each the hero
// and what he uses stay in the frame, the line from the camera to that thing passes clear of his
// body, and no solid comes within the near plane. The drawn frames go to test-artifacts/ as
// camera_<place>.png.
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/physics_world.h"
#include "engine/render/camera_math.h"
#include "engine/render/gl_window.h"
#include "game/player/interactable.h"
#include "game/player/occluder_fade.h"
#include "game/player/player_figure.h"
#include "game/puzzles/secret_room.h"
#include "game/session/frame.h"
#include "game/session/session_fixture.h"
#include "game/world/layers.h"

namespace session_test {
namespace {

struct Place {
  const char* name;
  int room;            // -1: in the world; else in that secret room's frame (0, 1, 2)
  glm::vec2 stand;     // x, z
  glm::vec3 thing;     // what he uses there, in the world
  float drag_down;     // look drag after facing it, pixels (down tilts the view down)
  bool uses = true;    // in reach: the target, which the hero must not cover
  bool framed = true;  // he and it in the frame (not when the user looks up at the sky)
};

const Place PLACES[] = {
    {"wall_behind", -1, {6.0f, 11.8f}, {7.3f, 1.0f, 13.2f}, 0.0f},  // his back to the dials' wall
    {"room_corner", 0, {2.1f, 2.1f}, {-10.15f, 0.7f, -15.65f}, 0.0f},  // the chest from a corner
    {"doorway", 2, {0.0f, -3.3f}, {18.0f, 0.7f, 8.5f}, 0.0f, false},   // in the open door
    {"maze", -1, {19.4f, -8.2f}, {18.4f, 0.7f, -8.2f}, 0.0f},          // the relic's chest
    // Looking down hard: nothing at chest height is the target then.
    {"room_roof", 1, {0.0f, -1.0f}, {5.5f, 0.7f, 18.0f}, 260.0f, false},
    {"cave_roof", -1, {0.0f, -50.2f}, {0.0f, 1.6f, -52.0f}, 260.0f, false},
    {"key", -1, {0.0f, -50.2f}, {0.0f, 1.6f, -52.0f}, 0.0f},
    {"middle_lever", -1, {-13.0f, 6.0f}, {-13.0f, 1.2f, 7.55f}, 0.0f},
    {"first_clue", -1, {-3.5f, -14.0f}, {-3.5f, 1.0f, -12.4f}, 0.0f},
    {"mirror_stele", -1, {-13.6f, 2.0f}, {-13.6f, 1.0f, 3.6f}, 0.0f},
    {"looking_up", -1, {0.0f, 4.0f}, {0.0f, 1.0f, 1.0f}, -400.0f, false, false},
};

constexpr float ASPECT = 16.0f / 9.0f;

float segment_distance(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1) {
  // Sampled finely along the first segment; each sample against the second exactly.
  float best = 1e9f;
  for (int i = 0; i <= 400; ++i) {
    const glm::vec3 p = p0 + (p1 - p0) * (float(i) / 400.0f);
    const glm::vec3 d = q1 - q0;
    const float t = glm::clamp(glm::dot(p - q0, d) / glm::dot(d, d), 0.0f, 1.0f);
    best = std::min(best, glm::distance(p, q0 + d * t));
  }
  return best;
}

class CameraPlacesTest : public SessionFixture {
 protected:
  // The three rooms open, so their inside and doorways can be stood in.
  void start(int width = 0, int height = 0) {
    write_save(game::spawn::GROUND, 3.14159265f);
    eng::Json j = saved();
    j["solved"] = {{"plates", true}, {"dials", true}, {"numbers", true}};
    write_text(save_path(), eng::dump_json(j));
    launch(width, height);
    if (!h_->ok()) return;
    ASSERT_TRUE(h().press(CONTINUE));
    h().frames(60);
  }
  // The secret room holding the given room's chest: the first, second and third in turn.
  game::SecretRoom* room(int i) {
    const glm::vec3 chests[] = {{-10.15f, 0.7f, -15.65f}, {5.5f, 0.7f, 18.0f}, {18.0f, 0.7f, 8.5f}};
    std::vector<eng::Node*> todo{&h().tree().root()};
    while (!todo.empty()) {
      eng::Node* n = todo.back();
      todo.pop_back();
      auto* r = dynamic_cast<game::SecretRoom*>(n);
      if (r && r->encloses(chests[i])) return r;
      for (const auto& c : n->children()) todo.push_back(c.get());
    }
    ADD_FAILURE() << "no room " << i;
    return nullptr;
  }
  glm::vec3 world_of(const Place& p, const glm::vec3& local) {
    game::SecretRoom* r = p.room < 0 ? nullptr : room(p.room);
    return r ? glm::vec3(r->global_transform() * glm::vec4(local, 1.0f)) : local;
  }
  // Stands there facing the thing, the drag applied, the camera let settle.
  glm::vec3 go(const Place& p) {
    const glm::vec3 at = world_of(p, {p.stand.x, 0.0f, p.stand.y});
    const glm::vec3 thing = p.thing;
    h().teleport(at + glm::vec3(0.0f, 0.05f, 0.0f), 0.0f);
    h().frames(20);
    s().camera().pitch = -0.16f;  // as the game starts
    h().face(thing.x, thing.z);
    if (p.drag_down != 0.0f) h().look({0.0f, p.drag_down});
    h().frames(120);
    return thing;
  }
  eng::CameraMatrices lens() { return eng::camera_matrices(*s().camera().get_camera(), ASPECT); }
  // Where the point lands in normalised device coordinates; false behind the camera.
  bool ndc(const glm::vec3& p, glm::vec2& out) {
    const glm::vec4 c = lens().view_proj * glm::vec4(p, 1.0f);
    if (c.w <= 0.0f) return false;
    out = glm::vec2(c) / c.w;
    return true;
  }
  ::testing::AssertionResult in_frame(const glm::vec3& p) {
    glm::vec2 q;
    if (!ndc(p, q)) return ::testing::AssertionFailure() << "behind the camera";
    if (std::abs(q.x) > 0.95f || std::abs(q.y) > 0.95f)
      return ::testing::AssertionFailure() << "off the frame at (" << q.x << ", " << q.y << ")";
    return ::testing::AssertionSuccess();
  }
  // The near plane's corners in the world.
  std::vector<glm::vec3> near_corners() {
    const eng::CameraMatrices m = lens();
    const glm::mat4 inv = glm::inverse(m.view_proj);
    std::vector<glm::vec3> out;
    for (const glm::vec2 c :
         {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      const glm::vec4 w = inv * glm::vec4(c, -1.0f, 1.0f);
      out.push_back(glm::vec3(w) / w.w);
    }
    return out;
  }
  // A solid the camera must not cut (walls, doors, roofs) on the way between two points.
  bool blocked(const glm::vec3& a, const glm::vec3& b) {
    eng::QueryFilter f;
    f.mask = game::LAYER_WORLD | game::LAYER_CAMERA;
    return bool(h().tree().service<eng::PhysicsWorld>()->intersect_ray(a, b, f).collider);
  }
};

TEST_F(CameraPlacesTest, TheHeroAndWhatHeUsesStayInViewAndTheNearPlaneCutsNothing) {
  start();
  for (const Place& p : PLACES) {
    SCOPED_TRACE(p.name);
    const glm::vec3 thing = go(p);
    const glm::vec3 soles = player().global_position();
    if (p.framed) {
      EXPECT_TRUE(in_frame(soles + glm::vec3(0.0f, 0.1f, 0.0f))) << "his feet";
      EXPECT_TRUE(in_frame(thing)) << "the thing he uses";
    }
    EXPECT_TRUE(in_frame(soles + glm::vec3(0.0f, 1.7f, 0.0f))) << "his head";

    // In reach of it, his body (axis and radius) is off the line from the eye to the thing.
    const glm::vec3 eye = lens().eye;
    const game::Interactable* aim = player().interact_target.get();
    if (aim && glm::distance(aim->global_position(), thing) < 0.05f) {
      const float clear = segment_distance(eye, thing, soles + glm::vec3(0.0f, 0.2f, 0.0f),
                                           soles + glm::vec3(0.0f, 1.6f, 0.0f));
      EXPECT_GT(clear, game::Player::RADIUS) << "his body covers it";
    } else {
      EXPECT_FALSE(p.uses) << "not the target from there: "
                           << (aim ? aim->prompt + " at " +
                                         std::to_string(aim->global_position().x) + ", " +
                                         std::to_string(aim->global_position().y) + ", " +
                                         std::to_string(aim->global_position().z)
                                   : std::string("none"));
    }

    // Nothing solid between the pivot above him and the near plane, nor across the plane.
    const glm::vec3 pivot = s().camera().global_position();
    const std::vector<glm::vec3> corner = near_corners();
    for (std::size_t i = 0; i < corner.size(); ++i) {
      EXPECT_FALSE(blocked(pivot, corner[i])) << "corner " << i << " beyond a wall";
      EXPECT_FALSE(blocked(corner[i], corner[(i + 1) % 4])) << "edge " << i;
    }
    EXPECT_FALSE(blocked(corner[0], corner[2]) || blocked(corner[1], corner[3])) << "across";
    // Nearer than the boom's sphere allows, the hero fades.
    const float from_body = segment_distance(eye, eye, soles + glm::vec3(0.0f, 0.15f, 0.0f),
                                             soles + glm::vec3(0.0f, 1.6f, 0.0f)) -
                            game::Player::RADIUS;
    const float fade = s().find_as<game::OccluderFade>("OccluderFade")->hero_fade();
    if (from_body >= game::OccluderFade::HERO_NEAR) {
      EXPECT_FLOAT_EQ(fade, 1.0f);
    }
  }
}

TEST_F(CameraPlacesTest, AWallAtHisBackLiftsTheCameraOverHisShoulderAndCloseUpHeFades) {
  start();
  const Place& wall = PLACES[0];
  go(wall);
  game::CameraRig& rig = s().camera();
  // Straight behind him at the user's pitch the boom would end in his head.
  EXPECT_LT(rig.spring->free_length_for({rig.pitch, 0.0f, 0.0f}, 0.0f), 0.5f);
  EXPECT_GT(rig.spring->free_length(), 2.0f);  // the way it takes has room
  EXPECT_LT(rig.frame_rise, -0.2f);            // risen
  EXPECT_GT(std::abs(rig.frame_turn) + std::abs(rig.frame_lean), 0.2f);  // round his shoulder
  const glm::vec3 eye = s().camera().get_camera()->global_position();
  EXPECT_GT(eye.y, player().global_position().y + 2.2f);

  // Pinned with the boom held short, the hero fades rather than filling the frame.
  game::OccluderFade& fade = *s().find_as<game::OccluderFade>("OccluderFade");
  EXPECT_FLOAT_EQ(fade.hero_fade(), 1.0f);
  rig.spring->length = 0.5f;
  h().frames(30);
  EXPECT_LT(fade.hero_fade(), 0.5f);
  rig.spring->length = rig.distance;
  h().frames(30);
  EXPECT_FLOAT_EQ(fade.hero_fade(), 1.0f);
}

// The frames, and the proof in pixels that he hides nothing: the thing's place on screen looks the
// same with his figure drawn and hidden.
TEST_F(CameraPlacesTest, RenderedTheThingHeUsesShowsPastHim) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  start(W, H);
  if (!h().ok()) GTEST_SKIP() << h().error();
  const fs::path dir = QARM_ARTIFACT_DIR;
  fs::create_directories(dir);
  for (const Place& p : PLACES) {
    SCOPED_TRACE(p.name);
    const glm::vec3 thing = go(p);
    if (!p.uses) continue;
    Frame with, without;
    ASSERT_TRUE(h().render_frame(with.rgba));
    EXPECT_TRUE(eng::write_png(dir / ("camera_" + std::string(p.name) + ".png"), W, H, with.rgba));
    player().model->set_visible(false);
    ASSERT_TRUE(h().render_frame(without.rgba));
    player().model->set_visible(true);
    glm::vec2 px;
    ASSERT_TRUE(eng::project_to_pixel(lens(), thing, W, H, px));
    EXPECT_LT(glm::distance(with.at(px, 3), without.at(px, 3)), 0.08f)
        << "at (" << px.x << ", " << px.y << ")";
  }
}

}  // namespace
}  // namespace session_test

// The game's world as the player sees it: the spawn view, the plaza from above, the cave chamber
// and the west gate, each written as PNG and checked for facts that hold whatever the jitter.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/nodes.h"
#include "game/world/spawn.h"
#include "game/world/world_render_fixture.h"

namespace {

const glm::vec3 TO_SUN = -glm::normalize(glm::vec3(-0.472f, -0.643f, -0.604f));

// The world with its surfaces gathered for the ray tests below.
class RenderWorld : public WorldRenderFixture {
 protected:
  void SetUp() override {
    WorldRenderFixture::SetUp();
    if (IsSkipped()) return;
    collect_boxes();
  }

  // The world's visible opaque surfaces, for ray tests: boxes exactly (the inverse of the
  // matrix that stretches a unit box to them), everything else by a sphere around its origin
  // that holds the whole shape.
  void collect_boxes() {
    each_mesh(tree_.root(), [&](const eng::MeshInstance3D& mi) {
      if (!mi.is_visible_in_tree() || (mi.material && mi.material->transparent)) return;
      const eng::PrimitiveMesh& m = mi.mesh;
      const glm::mat4 world = mi.global_transform();
      if (m.kind == eng::PrimitiveMesh::Kind::Box) {
        boxes_.push_back(glm::inverse(glm::scale(world, m.size)));
        return;
      }
      float r = 0.0f;
      switch (m.kind) {
        case eng::PrimitiveMesh::Kind::Cylinder:
          r = std::hypot(std::max(m.top_radius, m.bottom_radius), 0.5f * m.height);
          break;
        case eng::PrimitiveMesh::Kind::Torus:
          r = m.outer_radius;
          break;
        default:
          r = std::max(m.radius, m.height);
          break;  // sphere, dome, capsule
      }
      const float stretch =
          std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                    glm::length(glm::vec3(world[2]))});
      spheres_.push_back({glm::vec3(world[3]), r * stretch});
    });
  }

  template <class F>
  static void each_mesh(const eng::Node& n, F&& f) {
    if (const auto* mi = dynamic_cast<const eng::MeshInstance3D*>(&n)) f(*mi);
    for (const auto& c : n.children()) each_mesh(*c, f);
  }

  // Whether the segment from p along unit dir (up to `reach`) meets any surface, the ground box
  // (whose top is the ground itself) aside; with `boxes_only`, any box (the spheres round the
  // other shapes hold far more than the shapes).
  bool blocked(const glm::vec3& p, const glm::vec3& dir, float reach,
               bool boxes_only = false) const {
    constexpr float START = 0.02f;  // a ground point lies on the ground box's top face
    for (const glm::mat4& inv : boxes_) {
      const glm::vec3 o(inv * glm::vec4(p, 1.0f)), d(inv * glm::vec4(dir, 0.0f));
      float t0 = START, t1 = reach;
      for (int k = 0; k < 3 && t0 <= t1; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
          if (std::abs(o[k]) > 0.5f) t0 = t1 + 1.0f;
          continue;
        }
        float a = (-0.5f - o[k]) / d[k], b = (0.5f - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
      }
      if (t0 <= t1) return true;
    }
    if (boxes_only) return false;
    for (const auto& [c, r] : spheres_) {
      const glm::vec3 oc = p - c;
      const float b = glm::dot(oc, dir), disc = b * b - (glm::dot(oc, oc) - r * r);
      if (disc < 0) continue;
      const float root = std::sqrt(disc);
      if (-b - root < reach && -b + root > START) return true;
    }
    return false;
  }

  struct Pair {
    glm::vec3 shaded, lit;
    bool found = false;
  };

  // Two sand points beside house k: one in the house's shadow (the ray to the sun meets the house
  // body and nothing closer blocks the camera), one in full sun (nothing at all on its way to
  // the sun), both in the camera's sight.
  Pair shadow_pair(int k) const {
    Pair out;
    auto* body = world_->find_as<eng::Node3D>("House" + std::to_string(k));
    if (!body) return out;
    const glm::vec3 centre(body->global_transform()[3]);
    const glm::vec3 eye = camera_->position();
    auto seen = [&](const glm::vec3& p) {
      const glm::vec3 to_eye = eye - p;
      return !blocked(p, glm::normalize(to_eye), glm::length(to_eye));
    };
    auto on_sand = [](const glm::vec3& p) {
      return glm::length(glm::vec2(p.x, p.z)) > 14.0f && std::abs(p.x) > 4.0f &&
             std::abs(p.z) > 4.0f;
    };
    // Well inside the shadow or the sun, away from the soft edge between them.
    auto all_around = [&](const glm::vec3& p, bool shaded) {
      for (const glm::vec3 o : {glm::vec3(0), glm::vec3(0.7f, 0, 0), glm::vec3(-0.7f, 0, 0),
                                glm::vec3(0, 0, 0.7f), glm::vec3(0, 0, -0.7f)})
        if (blocked(p + o, TO_SUN, 60.0f) != shaded || !on_sand(p + o)) return false;
      return true;
    };
    for (float r = 4.5f; r < 9.0f && !out.found; r += 0.5f) {
      for (float a = 0; a < 6.2832f && !out.found; a += 0.1f) {
        const glm::vec3 p = centre + glm::vec3(r * std::cos(a), 0.0f, r * std::sin(a));
        if (!all_around(p, true) || !seen(p)) continue;
        // Sunlit sand within a few metres of it, across the shadow's edge.
        for (float s = 2.0f; s < 6.0f && !out.found; s += 0.5f) {
          for (float b = 0; b < 6.2832f; b += 0.3f) {
            const glm::vec3 q = p + glm::vec3(s * std::cos(b), 0.0f, s * std::sin(b));
            if (all_around(q, false) && seen(q)) {
              out = {p, q, true};
              break;
            }
          }
        }
      }
    }
    return out;
  }

  // The sky right under the top edge against just above the horizon.
  void expect_bluer_zenith() {
    const glm::vec3 ahead = camera_->position() +
                            1e4f * glm::vec3(camera_->global_transform() * glm::vec4(0, 0, -1, 0));
    const glm::vec2 horizon = project(*camera_, {ahead.x, camera_->position().y, ahead.z});
    const glm::vec3 top = at(width() / 2, 3);
    const glm::vec3 low = at(width() / 2, int(horizon.y) - 6);
    EXPECT_GT(top.b - top.r, low.b - low.r + 0.15f)
        << "top " << top.r << "," << top.g << "," << top.b << " low " << low.r << "," << low.g
        << "," << low.b;
  }

  static void expect_sand(const glm::vec3& c) {
    EXPECT_GT(c.r, c.g) << c.r << "," << c.g << "," << c.b;
    EXPECT_GT(c.g, c.b);
    EXPECT_GT(c.r - c.b, 0.15f);
    EXPECT_GT(luma(c), 0.4f);
  }

  eng::Label3D* sign_with_text(const std::string& text) {
    eng::Label3D* found = nullptr;
    std::vector<eng::Node*> stack{world_};
    while (!stack.empty()) {
      eng::Node* n = stack.back();
      stack.pop_back();
      if (auto* l = dynamic_cast<eng::Label3D*>(n); l && l->text() == text) found = l;
      for (const auto& c : n->children()) stack.push_back(c.get());
    }
    EXPECT_NE(found, nullptr) << text;
    return found;
  }

  std::vector<glm::mat4> boxes_;
  std::vector<std::pair<glm::vec3, float>> spheres_;
};

TEST_F(RenderWorld, SpawnViewLooksNorthOverThePlazaAtDusk) {
  look(game::spawn::GROUND + glm::vec3(0, 1.6f, 0), -4.0f, 0.0f);
  shoot(tree_.root(), "world_spawn", 1280, 720);
  expect_bluer_zenith();
  // Sand beside the south path, where nothing stands.
  expect_sand(at(project(*camera_, {5.5f, 0, 12.5f}), 3));
  const eng::RenderStats& s = renderer().stats();
  EXPECT_LE(s.draw_calls, 100);
  EXPECT_GT(s.labels, 0);
}

TEST_F(RenderWorld, PlazaFromAboveShowsHouseShadowsOnTheSand) {
  look({0, 24, 30}, -46.0f, 0.0f);
  shoot(tree_.root(), "world_plaza_above", 1280, 720);
  int checked = 0;
  // Houses south of the plaza throw their shadows north-west, toward the camera's sight.
  for (int k : {2, 3, 4, 1}) {
    const Pair p = shadow_pair(k);
    if (!p.found) continue;
    const glm::vec3 shaded = at(project(*camera_, p.shaded), 2);
    const glm::vec3 lit = at(project(*camera_, p.lit), 2);
    EXPECT_LT(luma(shaded), 0.8f * luma(lit))
        << "house " << k << ": shaded (" << p.shaded.x << ", " << p.shaded.z << ") " << luma(shaded)
        << ", lit (" << p.lit.x << ", " << p.lit.z << ") " << luma(lit);
    expect_sand(lit);
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

TEST_F(RenderWorld, CaveChamberShowsThePedestalAndTheBackSign) {
  look({0, 2.4f, -47.0f}, -4.0f, 0.0f);
  eng::Label3D* sign = sign_with_text("مفتاح المدينة المنسية");
  ASSERT_NE(sign, nullptr);
  const SignPixels px = sign_pixels(tree_.root(), *sign, *camera_, "world_cave_chamber", 1280, 720);
  EXPECT_GT(px.inside, 400);
  EXPECT_EQ(px.outside, 0);
  // The chamber is lit by its torches, not black: the pedestal's cap catches their light.
  EXPECT_GT(luma(at(project(*camera_, {0, 1.1f, -51.1f}), 2)), 0.12f);
}

// Every shelter from the sky in the world, with the transform that places it.
std::vector<std::pair<eng::SkyShelter3D*, glm::mat4>> shelters(eng::Node& n) {
  std::vector<std::pair<eng::SkyShelter3D*, glm::mat4>> out;
  if (auto* s = dynamic_cast<eng::SkyShelter3D*>(&n)) out.emplace_back(s, s->global_transform());
  for (const auto& c : n.children())
    for (const auto& found : shelters(*c)) out.push_back(found);
  return out;
}

// Whether the ray from p along dir crosses the box (in the frame `world`).
bool crosses(const glm::mat4& world, const eng::SkyShelter3D::Box& box, const glm::vec3& p,
             const glm::vec3& dir) {
  const glm::mat4 inv = glm::inverse(world);
  const glm::vec3 o = glm::vec3(inv * glm::vec4(p, 1.0f)) - box.centre;
  const glm::vec3 d(inv * glm::vec4(dir, 0.0f));
  float t0 = 0.0f, t1 = 1e9f;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-9f) {
      if (std::abs(o[k]) > box.half[k]) return false;
      continue;
    }
    float a = (-box.half[k] - o[k]) / d[k], b = (box.half[k] - o[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 <= t1;
}

// The cave's shelters hold what its walls, roofs and floors close off: from points all through
// them, every line that meets no box on its way out to the sky leaves through an opening (the
// mounds over the roofs, which hide more, left out).
TEST_F(RenderWorld, FromInsideTheCaveTheSkyShowsOnlyThroughItsShelterOpenings) {
  const auto found = shelters(tree_.root());
  ASSERT_EQ(found.size(), 2u) << "the corridor and the chamber";
  std::vector<glm::vec3> dirs;
  constexpr int N = 600;
  for (int i = 0; i < N; ++i) {  // spread evenly over the sphere
    const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(N);
    const float r = std::sqrt(1.0f - y * y), a = 2.39996323f * float(i);
    dirs.emplace_back(r * std::cos(a), y, r * std::sin(a));
  }
  int escaped = 0;
  for (const auto& [shelter, world] : found) {
    const glm::vec3 h = shelter->half - 0.2f;
    for (float fx : {-0.95f, -0.5f, 0.0f, 0.5f, 0.95f})
      for (float fy : {-0.1f, 0.4f, 0.95f})  // from the floor up under the roof
        for (float fz : {-0.95f, -0.6f, -0.2f, 0.2f, 0.6f, 0.95f}) {
          const glm::vec3 p(world * glm::vec4(h * glm::vec3(fx, 0.5f + 0.5f * fy, fz) +
                                                  glm::vec3(0.0f, -0.5f * h.y, 0.0f) +
                                                  glm::vec3(0.0f, 0.3f, 0.0f),
                                              1.0f));
          if (p.y < 0.2f) continue;  // under the floor
          for (const glm::vec3& d : dirs) {
            if (blocked(p, d, 250.0f, true)) continue;
            ++escaped;
            bool through = false;
            for (const eng::SkyShelter3D::Box& o : shelter->openings)
              through = through || crosses(world, o, p, d);
            EXPECT_TRUE(through) << "from " << p.x << "," << p.y << "," << p.z << " toward " << d.x
                                 << "," << d.y << "," << d.z;
          }
        }
  }
  EXPECT_GT(escaped, 50) << "out of the mouth";
}

// Where the cave hides the sky it is not drawn (up where the two roofs meet, too), and where it
// shows (out of the mouth, outside) the picture is the one drawn without the shelters.
TEST_F(RenderWorld, TheSkyIsDrawnOnlyWhereTheCaveLetsItShowAndLooksTheSameThere) {
  struct View {
    const char* name;
    glm::vec3 eye;
    float pitch, yaw;
    bool sky;  // some of it shows
  };
  const View views[] = {
      {"chamber", {0.0f, 2.4f, -47.0f}, -4.0f, 0.0f, false},
      {"key", {0.0f, 1.8f, -49.5f}, -15.0f, 0.0f, false},
      {"mouth_from_corridor", {1.0f, 1.8f, -36.0f}, 2.0f, 180.0f, true},
      {"mouth_from_chamber", {-1.0f, 2.0f, -55.0f}, 4.0f, 175.0f, true},
      {"roofs_meet", {0.0f, 1.8f, -43.6f}, 65.0f, 180.0f, false},
      {"before_the_mouth", {0.0f, 2.0f, -12.0f}, 5.0f, 0.0f, true},
  };
  std::vector<eng::SkyShelter3D*> all;
  for (const auto& [s, w] : shelters(tree_.root())) all.push_back(s);
  ASSERT_FALSE(all.empty());
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    look(v.eye, v.pitch, v.yaw);
    shoot(tree_.root(), std::string("world_sky_shelter_") + v.name, 640, 360);
    const std::int64_t sky = renderer().stats().sky_pixels;
    const std::vector<std::uint8_t> sheltered = pixels();
    for (eng::SkyShelter3D* s : all) s->set_visible(false);
    shoot(tree_.root(), std::string("world_sky_open_") + v.name, 640, 360);
    for (eng::SkyShelter3D* s : all) s->set_visible(true);
    EXPECT_GE(renderer().stats().sky_pixels, std::max<std::int64_t>(sky, 1)) << "without them";
    ASSERT_EQ(sheltered.size(), pixels().size());
    int apart = 0;
    for (std::size_t i = 0; i < sheltered.size(); ++i)
      apart += std::abs(int(sheltered[i]) - int(pixels()[i])) > 1;
    EXPECT_EQ(apart, 0);
    EXPECT_EQ(sky > 0, v.sky);
  }
}

TEST_F(RenderWorld, WestGateCarriesItsSign) {
  look({-29, 3.0f, 0.5f}, 14.0f, 90.0f);
  eng::Label3D* sign = sign_with_text("بوابة الأختام");
  ASSERT_NE(sign, nullptr);
  const SignPixels px = sign_pixels(tree_.root(), *sign, *camera_, "world_west_gate", 1280, 720);
  EXPECT_GT(px.inside, 400);
  EXPECT_EQ(px.outside, 0);
  expect_bluer_zenith();
}

}  // namespace

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/world/layers.h"

namespace {

// The game's layers, as its bodies use them.
constexpr std::uint32_t WORLD = game::LAYER_WORLD, PLAYER = game::LAYER_PLAYER,
                        INTERACT = game::LAYER_INTERACT, TRIGGER = game::LAYER_TRIGGER,
                        MIRROR = game::LAYER_MIRROR;

// Runs round the plaza at running speed, through plates and into pillars, as the player would.
class Runner : public eng::KinematicBody3D {
 public:
  using eng::KinematicBody3D::KinematicBody3D;
  glm::vec3 velocity{0.0f};
  float heading = 0.0f;

 protected:
  void physics_process(double dt) override {
    heading += 0.6f * float(dt);
    velocity.x = std::sin(heading) * 7.2f;
    velocity.z = std::cos(heading) * 7.2f;
    if (!is_on_floor()) velocity.y -= 18.0f * float(dt);
    velocity = move_and_slide(velocity, dt);
    if (position().y < -20.0f) set_position({0, 1.3f, 12});
  }
};

// The follow camera's boom: a sphere swept 4.4 m back from above the runner.
class Boom : public eng::Node3D {
 public:
  Boom(Runner* r, eng::PhysicsWorld* w) : runner(r), world(w) {}
  Runner* runner;
  eng::PhysicsWorld* world;
  float length = 0.0f;

 protected:
  void physics_process(double) override {
    const glm::vec3 pivot = runner->position() + glm::vec3(0, 1.55f, 0);
    const glm::vec3 back(-std::sin(runner->heading) * 0.987f, 0.159f,
                         -std::cos(runner->heading) * 0.987f);
    length = world->cast_sphere(pivot, pivot + back * 4.4f, 0.28f, {.mask = WORLD}) * 4.4f;
  }
};

eng::StaticBody3D* solid(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                         float yaw = 0.0f) {
  auto* b = parent->add<eng::StaticBody3D>();
  b->collision_layer = WORLD;
  b->collision_mask = 0;
  b->set_position(pos);
  b->set_rotation({0, yaw, 0});
  b->add<eng::CollisionShape3D>()->shape = eng::Shape::box(size);
  return b;
}

eng::Area3D* area(eng::Node* parent, const glm::vec3& pos, const glm::vec3& size,
                  std::uint32_t layer = TRIGGER, std::uint32_t mask = PLAYER) {
  auto* a = parent->add<eng::Area3D>();
  a->collision_layer = layer;
  a->collision_mask = mask;
  a->set_position(pos);
  a->add<eng::CollisionShape3D>()->shape = eng::Shape::box(size);
  return a;
}

// A world shaped like the game's: ground, a ring wall of 40 pieces, 12 houses with doors, plaza
// pillars, 10 trigger volumes, mirror faces, 30 interaction points and the runner with its boom.
struct Village {
  eng::SceneTree tree;
  eng::PhysicsWorld world;
  Runner* runner = nullptr;

  Village() {
    world.attach(tree);
    auto* scene = tree.set_scene(std::make_unique<eng::Node3D>("scene"));
    solid(scene, {0, -0.5f, 0}, {300, 1, 300});
    for (int i = 0; i < 40; ++i) {  // the boundary ring, radius 45
      const float a = float(i) * 6.2831853f / 40.0f;
      solid(scene, {std::sin(a) * 45.0f, 3, std::cos(a) * 45.0f}, {7.3f, 6, 1.2f}, a);
    }
    for (int h = 0; h < 12; ++h) {  // houses at radius 26, their doors facing the plaza
      const float a = float(h) * 6.2831853f / 12.0f + 0.26f;
      auto* house = scene->add<eng::Node3D>();
      house->set_position({std::sin(a) * 26.0f, 0, std::cos(a) * 26.0f});
      house->set_rotation({0, a, 0});
      solid(house, {0, 2, 3.5f}, {7, 4, 0.4f});
      solid(house, {-3.5f, 2, 0}, {0.4f, 4, 7});
      solid(house, {3.5f, 2, 0}, {0.4f, 4, 7});
      solid(house, {-2.25f, 2, -3.5f}, {2.5f, 4, 0.4f});
      solid(house, {2.25f, 2, -3.5f}, {2.5f, 4, 0.4f});
      solid(house, {0, 4.2f, 0}, {7.6f, 0.4f, 7.6f});
      solid(house, {0, 1.2f, -3.5f}, {2, 2.4f, 0.8f});  // the door
      auto* point = house->add<eng::Area3D>();  // an interaction point: no shape, no watching
      point->collision_layer = INTERACT;
      point->collision_mask = 0;
      point->monitoring = point->monitorable = false;
    }
    for (int p = 0; p < 8; ++p) {  // pillars on the runner's circle
      const float a = float(p) * 6.2831853f / 8.0f + 0.2f;
      solid(scene, {std::sin(a) * 12.0f, 1.5f, std::cos(a) * 12.0f}, {0.9f, 3, 0.9f});
    }
    for (int t = 0; t < 10; ++t) {  // plates and area triggers, some on the circle
      const float a = float(t) * 6.2831853f / 10.0f;
      const float r = t % 2 ? 12.0f : 18.0f;
      area(scene, {std::sin(a) * r, 0.5f, std::cos(a) * r}, {1.9f, 1, 1.9f});
    }
    for (int m = 0; m < 2; ++m) {
      auto* face = area(scene, {-3, 1.3f, 1.0f - 10.0f * float(m)}, {2.6f, 2.8f, 2.6f}, MIRROR, 0);
      face->monitoring = false;
    }
    for (int i = 0; i < 18; ++i) {
      auto* point = scene->add<eng::Area3D>();
      point->collision_layer = INTERACT;
      point->collision_mask = 0;
      point->monitoring = point->monitorable = false;
    }
    runner = scene->add<Runner>("Adam");
    runner->collision_layer = PLAYER;
    runner->collision_mask = WORLD;
    runner->set_position({0, 1.3f, 12});
    auto* capsule = runner->add<eng::CollisionShape3D>();
    capsule->shape = eng::Shape::capsule(0.34f, 1.72f);
    capsule->set_position({0, 0.86f, 0});
    scene->add<Boom>(runner, &world);
    for (int i = 0; i < 120; ++i) tree.step_physics();  // landed and running
  }
};

// One physics step: the runner's slide move, the boom's sweep and every trigger volume.
void BM_PhysicsStep(benchmark::State& state) {
  Village v;
  for (auto _ : state) v.tree.step_physics();
  state.counters["objects"] = double(v.world.object_count());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// A beam leg: 40 m across the village against bodies and volumes on layers 1, 8 and 16.
void BM_RayQuery(benchmark::State& state) {
  Village v;
  const eng::CollisionObject3D* skip[] = {v.runner};
  std::vector<std::pair<glm::vec3, glm::vec3>> rays;
  for (int i = 0; i < 64; ++i) {
    const float a = float(i) * 0.0982f;
    const glm::vec3 from(std::sin(a) * 5.0f, 1.4f, std::cos(a) * 5.0f);
    rays.emplace_back(from, from + glm::vec3(std::cos(a * 3.0f), 0, std::sin(a * 3.0f)) * 40.0f);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [from, to] = rays[i++ % rays.size()];
    benchmark::DoNotOptimize(v.world.intersect_ray(
        from, to, {.mask = WORLD | TRIGGER | MIRROR, .areas = true, .exclude = skip}));
  }
}
BENCHMARK(BM_RayQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "engine/physics/physics_world.h"
#include "game/player/occluder_fade.h"
#include "game/world/layers.h"

namespace {

using bench::Village;

// One fixed step: every node's step (the player's slide move, gait and targeting, the rig's
// follow and boom sweep) and the trigger pass.
void BM_VillagePhysicsStep(benchmark::State& state) {
  Village v(false, int(state.range(0)));
  for (auto _ : state) v.walk_step();
  benchmark::DoNotOptimize(v.player->global_position());
}
BENCHMARK(BM_VillagePhysicsStep)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

// One ray query across the plaza into a house wall, as the beam and line-of-sight checks make.
void BM_VillageRayQuery(benchmark::State& state) {
  Village v;
  eng::QueryFilter filter;
  filter.mask = game::LAYER_WORLD;
  const glm::vec3 from{0.0f, 1.2f, 0.0f};
  const glm::vec3 to{40.0f, 1.2f, 10.0f};
  for (auto _ : state) {
    eng::RayHit hit = v.physics.intersect_ray(from, to, filter);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_VillageRayQuery)->Unit(benchmark::kMicrosecond);

// The boom's sweep alone: a 0.28 m sphere along 4.4 m behind the player.
void BM_CameraBoomSweep(benchmark::State& state) {
  Village v;
  for (auto _ : state) {
    v.rig->spring->update_length();
    benchmark::DoNotOptimize(v.rig->spring->free_length());
  }
}
BENCHMARK(BM_CameraBoomSweep)->Unit(benchmark::kMicrosecond);

// One fixed step of the whole scene with the player standing still: on the plaza (0), and with
// his back to the dials' wall, where the rig looks round him for room (1).
void BM_PhysicsStepAtAWall(benchmark::State& state) {
  Village v(true);
  if (state.range(0) == 1) {
    v.player->teleport({6.0f, 0.1f, 11.8f}, 0.0f);
    v.rig->set_yaw(glm::pi<float>());
  } else {
    v.player->teleport({0.0f, 0.1f, 4.0f}, 0.0f);
  }
  for (int i = 0; i < 120; ++i) v.tree.step_physics();
  for (auto _ : state) v.tree.step_physics();
  benchmark::DoNotOptimize(v.rig->spring->free_length());
}
BENCHMARK(BM_PhysicsStepAtAWall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame's look for what hides the player, over the village with every puzzle: on the plaza
// with nothing in the way (0), and beside the well seen from high above its roof (1).
void BM_OccluderFade(benchmark::State& state) {
  Village v(true);
  auto* fade = v.tree.scene()->add<game::OccluderFade>();
  fade->watch(v.world, v.player, v.rig->get_camera());
  if (state.range(0) == 1) {
    v.player->teleport({1.4f, 0.1f, 4.0f}, glm::pi<float>());
    v.rig->set_yaw(glm::half_pi<float>());
    v.rig->pitch = -0.6f;
  }
  for (int i = 0; i < 60; ++i) v.tree.step_physics();
  fade->update(1.0f / 60.0f);
  for (auto _ : state) fade->update(1.0f / 60.0f);
  state.counters["meshes"] = double(fade->tracked());
  state.counters["in_the_way"] = double(fade->in_the_way().size());
}
BENCHMARK(BM_OccluderFade)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Spawns a node whose sparks get their direction, speed, starting point and lifetime up front,
 * from a generator seeded by the burst's position. After that step alone drives them: it ages the
 * burst, moves and shrinks each visible spark, hides the expired ones and finally queues the node
 * for deletion. A mesh's visibility doubles as the spark's alive flag, which live counts.
 */
#include "game/world/spark_burst.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/trigonometric.hpp>

#include "engine/core/random.h"
#include "game/world/util.h"

namespace game {

namespace {

// The seed of a burst at `at`: its place in centimetres, mixed.
std::uint64_t seed_of(const glm::vec3& at) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < 3; ++i) {
    // Rounding makes nearly equal places share a seed: 1.226 and 1.234 both give 123. Negative
    // values wrap to large unsigned ones.
    const auto cm = std::uint64_t(std::int64_t(std::lround(double(at[i]) * 100.0)));
    h = (h ^ cm) * 0x100000001b3ull;
    // Multiplying carries changes only toward the high bits; this brings them back down.
    h ^= h >> 29;
  }
  return h;
}

}  // namespace

SparkBurst::SparkBurst(std::string name) : eng::Node3D(std::move(name)) {}

SparkBurst* SparkBurst::start(eng::Node3D& parent, const glm::vec3& at, const Style& style) {
  auto* burst = parent.add<SparkBurst>();
  burst->set_global_position(at);
  eng::Random rng(seed_of(at));
  auto draw = [&rng](double lo, double hi) { return float(rng.randf_range(lo, hi)); };

  const eng::MaterialRef glow = Util::emissive(style.colour, style.energy);
  const eng::PrimitiveMesh ball = eng::PrimitiveMesh::sphere(SIZE, 2.0f * SIZE, 8, 4);
  // A count of 40 becomes 32, the array's size; a negative one becomes 0.
  burst->count_ = std::clamp(style.count, 0, MOST);
  for (int i = 0; i < burst->count_; ++i) {
    Spark& s = burst->sparks_[std::size_t(i)];
    s.mesh = burst->add<eng::MeshInstance3D>("Spark");
    s.mesh->mesh = ball;
    s.mesh->material = glow;
    s.mesh->cast_shadow = false;
    // Round the upright in a golden-angle spiral, so that they fan out evenly, up and out.
    const float around = 2.39996323f * float(i) + draw(-0.3, 0.3);
    const float up = glm::radians(draw(35.0, 80.0));
    const float speed = style.speed * draw(0.6, 1.25);
    s.vel = speed * glm::vec3(std::cos(up) * std::cos(around), std::sin(up),
                              std::cos(up) * std::sin(around));
    s.pos = style.spread * glm::vec3(draw(-1.0, 1.0), draw(-1.0, 1.0), draw(-1.0, 1.0));
    // Between 0.66 and 1.2 seconds, so no spark outlasts LIFE, when the whole burst is freed.
    s.life = LIFE * draw(0.55, 1.0);
    s.mesh->set_position(s.pos);
  }
  return burst;
}

int SparkBurst::live() const {
  int n = 0;
  for (int i = 0; i < count_; ++i) n += sparks_[std::size_t(i)].mesh->visible() ? 1 : 0;
  return n;
}

void SparkBurst::step(float dt) {
  // Keeps a further call before the deletion from queueing it twice.
  if (freed_) return;
  age_ += std::max(dt, 0.0f);
  // Exponential, so two steps of 0.05 s slow a spark by the same factor as one of 0.1 s, about
  // 0.85.
  const float keep = std::exp(-DRAG * dt);
  for (int i = 0; i < count_; ++i) {
    Spark& s = sparks_[std::size_t(i)];
    if (!s.mesh->visible()) continue;
    if (age_ >= s.life) {
      s.mesh->set_visible(false);
      continue;
    }
    s.vel.y -= GRAVITY * dt;
    s.vel *= keep;
    s.pos += s.vel * dt;
    const float t = age_ / s.life;
    s.mesh->set_position(s.pos);
    // Shrinks slowly, then fast: 0.75 of full size at half its life. The expiry check above keeps
    // t below 1, so the scale stays positive.
    s.mesh->set_scale(glm::vec3(1.0f - t * t));
  }
  if (over()) {
    freed_ = true;
    queue_free();
  }
}

}  // namespace game

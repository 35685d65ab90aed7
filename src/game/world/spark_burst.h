#pragma once
// SparkBurst: a short burst of bright sparks, the world's cheer at a solve and at a gate that
// opens. The sparks leap up and out from a point (or from along a line, for a wide gate), fall
// back, shrink and are gone within LIFE seconds; then the burst frees itself and all it made.
//
// Each spark is a small glowing ball; all share one mesh and one material, so the renderer draws
// the whole burst as one batch (with a halo round each), and none casts a shadow, so the sun's
// map is not redrawn for them. A burst keeps no state anyone saves or reads back: it lives only
// in the scene, under the node that started it, and goes with it.
#include <array>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/node3d.h"

namespace game {

class SparkBurst : public eng::Node3D {
 public:
  static constexpr int MOST = 32;         // sparks a burst can hold
  static constexpr float LIFE = 1.2f;     // seconds the longest-lived spark lasts
  static constexpr float SIZE = 0.04f;    // a spark's radius as it leaves
  static constexpr float GRAVITY = 8.0f;  // metres per second squared, pulling them back down
  static constexpr float DRAG = 1.6f;     // per second: the air slows them

  struct Style {
    glm::vec3 colour{1.0f, 0.78f, 0.38f};  // a warm gold
    float energy = 3.2f;
    int count = 24;
    float speed = 4.4f;      // metres per second as they leave, on average
    glm::vec3 spread{0.0f};  // half extents of the box they leave from
  };

  // A burst at `at` (world position) under `parent`, started now. Its draws are its own: a
  // fixed sequence from the place, so the same solve always throws the same sparks.
  static SparkBurst* start(eng::Node3D& parent, const glm::vec3& at, const Style& style);
  static SparkBurst* start(eng::Node3D& parent, const glm::vec3& at) {
    return start(parent, at, Style{});
  }

  explicit SparkBurst(std::string name = "SparkBurst");

  // Moves the sparks on by dt seconds (the frame update does this every frame).
  void step(float dt);

  // Seconds since the start, and how many sparks are still in the air.
  float age() const { return age_; }
  int live() const;
  // Whether every spark is gone (the burst is then freed at the end of its frame).
  bool over() const { return age_ >= LIFE; }

 protected:
  void process(double dt) override { step(float(dt)); }

 private:
  struct Spark {
    eng::MeshInstance3D* mesh = nullptr;
    glm::vec3 pos{0.0f}, vel{0.0f};
    float life = 0.0f;  // seconds it lasts
  };
  std::array<Spark, MOST> sparks_{};
  int count_ = 0;
  float age_ = 0.0f;
  bool freed_ = false;
};

}  // namespace game

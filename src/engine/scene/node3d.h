#pragma once
// Node3D: a node placed in space. Its local transform is position, rotation (Euler angles in
// radians, applied as yaw about y, then pitch about x, then roll about z: R = Ry * Rx * Rz) and
// scale, in its parent's frame. A positive yaw turns +z toward +x.
#include <cstdint>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/node.h"

namespace eng {

class Node3D : public Node {
 public:
  using Node::Node;

  const glm::vec3& position() const { return position_; }
  const glm::vec3& rotation() const { return rotation_; }
  const glm::vec3& scale() const { return scale_; }
  void set_position(const glm::vec3& p) {
    position_ = p;
    touch();
  }
  void set_rotation(const glm::vec3& r) {
    rotation_ = r;
    touch();
  }
  void set_scale(const glm::vec3& s) {
    scale_ = s;
    touch();
  }
  void rotate_y(float radians) {
    rotation_.y += radians;
    touch();
  }

  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  // Visible itself and every Node3D above it.
  bool is_visible_in_tree() const;

  glm::mat3 basis() const;  // rotation and scale
  glm::mat4 transform() const;
  glm::mat4 global_transform() const;
  glm::vec3 global_position() const;
  void set_global_position(const glm::vec3& p);

  // Counts changes of the local transform; observers compare it to see whether to resync.
  std::uint64_t transform_version() const { return version_; }

 private:
  void touch() { ++version_; }

  glm::vec3 position_{0.0f};
  glm::vec3 rotation_{0.0f};
  glm::vec3 scale_{1.0f};
  bool visible_ = true;
  std::uint64_t version_ = 0;
};

// The rotation matrix of Euler angles applied in yaw, pitch, roll order.
glm::mat3 euler_yxz(const glm::vec3& rotation);

}  // namespace eng

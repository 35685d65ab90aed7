/*
 * Builds local matrices from position, rotation and scale, and world matrices by walking the
 * parent chain. Nothing is cached, so a global query multiplies one matrix per Node3D ancestor and
 * reflects the current values. Ancestors of other node types add no transform.
 */
#include "engine/scene/node3d.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

glm::mat3 euler_yxz(const glm::vec3& r) {
  const float cx = std::cos(r.x), sx = std::sin(r.x);
  const float cy = std::cos(r.y), sy = std::sin(r.y);
  const float cz = std::cos(r.z), sz = std::sin(r.z);
  // glm is column-major: m[col][row].
  const glm::mat3 ry(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
  const glm::mat3 rx(1, 0, 0, 0, cx, sx, 0, -sx, cx);
  const glm::mat3 rz(cz, sz, 0, -sz, cz, 0, 0, 0, 1);
  return ry * rx * rz;
}

bool Node3D::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent()) {
    if (auto* n3 = dynamic_cast<const Node3D*>(n); n3 && !n3->visible_) return false;
  }
  return true;
}

glm::mat3 Node3D::basis() const {
  glm::mat3 b = euler_yxz(rotation_);
  // Scaling the columns gives R * S: scale acts along the node's own axes, before the rotation.
  b[0] *= scale_.x;
  b[1] *= scale_.y;
  b[2] *= scale_.z;
  return b;
}

glm::mat4 Node3D::transform() const {
  glm::mat4 m(basis());
  m[3] = glm::vec4(position_, 1.0f);
  return m;
}

glm::mat4 Node3D::global_transform() const {
  glm::mat4 m = transform();
  for (const Node* n = parent(); n; n = n->parent()) {
    if (auto* n3 = dynamic_cast<const Node3D*>(n)) m = n3->transform() * m;
  }
  return m;
}

glm::vec3 Node3D::global_position() const { return glm::vec3(global_transform()[3]); }

void Node3D::set_global_position(const glm::vec3& p) {
  glm::mat4 parent_m(1.0f);
  for (const Node* n = parent(); n; n = n->parent()) {
    if (auto* n3 = dynamic_cast<const Node3D*>(n)) parent_m = n3->transform() * parent_m;
  }
  // The inverse needs nonzero scale on every Node3D ancestor. Under an unrotated parent at x = 10
  // with scale 2, world x = 14 becomes local 2.
  set_position(glm::vec3(glm::inverse(parent_m) * glm::vec4(p, 1.0f)));
}

}  // namespace eng

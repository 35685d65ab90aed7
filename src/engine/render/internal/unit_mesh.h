#pragma once
// Boxes of every size are one unit box stretched by the instance's matrix, and likewise
// cylinders of one taper and spheres: the renderer draws the reduced description with the
// scale folded into the model matrix, so many differently sized shapes cost one batch.
#include <glm/vec3.hpp>

#include "engine/render/mesh.h"

namespace eng {

struct UnitMesh {
  PrimitiveMesh mesh;     // the shared description
  glm::vec3 scale{1.0f};  // applied in the mesh's own frame before the node's transform
};

// Capsules and tori keep their description (their round parts would not survive a stretch), as
// does anything with a zero extent.
UnitMesh unit_mesh(const PrimitiveMesh& mesh);

}  // namespace eng

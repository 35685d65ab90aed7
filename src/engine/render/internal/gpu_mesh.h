#pragma once
// A generated mesh on the GPU: its vertex array reads positions, normals and texture
// coordinates from the mesh's own buffer and, per instance, a model matrix from the frame's
// instance buffer at an offset set before each draw.
#include <cstddef>

#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/mesh_gen.h"

namespace eng::gl {

inline constexpr GLuint MODEL_ATTRIB = 3;  // the model matrix's first column; 3 more follow

struct GpuMesh {
  VertexArray vao;
  Buffer vertices;
  Buffer indices;
  GLsizei index_count = 0;

  void upload(const MeshData& data, GLuint instance_buffer);
  // Points the per-instance model matrix at `offset` bytes into the instance buffer.
  void point_instances(GLuint instance_buffer, std::size_t offset) const;
};

// Sets up the four vec4 attributes of a model matrix that advance once per instance.
void model_matrix_attributes(GLuint first, GLsizei stride, std::size_t offset);

}  // namespace eng::gl

#pragma once
// A generated mesh on the GPU: its vertex array, set up once, reads positions, normals and
// texture coordinates from the mesh's own buffer. Per-instance data is not an attribute: the
// vertex shader reads it from the frame's instance texture (instance_texture.h).
#include <cstddef>

#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/mesh_gen.h"
#include "engine/render/renderer.h"

namespace eng::gl {

struct GpuMesh {
  VertexArray vao;
  Buffer vertices;
  Buffer indices;
  GLsizei index_count = 0;

  // Makes the buffers and the vertex array; counts the attributes it points and the stores it
  // writes in `stats`.
  void upload(const MeshData& data, RenderStats& stats);
};

// Enables and points one float attribute of `size` components at `offset` bytes into the bound
// array buffer, counting it in `stats`. Every attribute the renderer points goes through here.
void point_attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset,
                     RenderStats& stats);

}  // namespace eng::gl

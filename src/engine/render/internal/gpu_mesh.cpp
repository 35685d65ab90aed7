/*
 * Copies a generated mesh into two static GPU buffers and records in a vertex array how to read
 * them, so that binding the array is enough to draw it.
 */
#include "engine/render/internal/gpu_mesh.h"

#include <cstdint>

namespace eng::gl {

// The vertex array must be bound as well as the buffer: glVertexAttribPointer stores the current
// buffer in it.
void point_attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset,
                     RenderStats& stats) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
  ++stats.attribute_specs;
}

void GpuMesh::upload(const MeshData& data, RenderStats& stats) {
  vao = make_vertex_array();
  vertices = make_buffer();
  indices = make_buffer();
  glBindVertexArray(vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices.get());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  point_attribute(0, 3, stride, offsetof(MeshVertex, position), stats);
  point_attribute(1, 3, stride, offsetof(MeshVertex, normal), stats);
  point_attribute(2, 2, stride, offsetof(MeshVertex, uv), stats);
  // The vertex array remembers this binding, so it has to be made before the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  stats.uploads += 2;
  index_count = GLsizei(data.indices.size());
  glBindVertexArray(0);
}

}  // namespace eng::gl

#include "engine/render/internal/gpu_mesh.h"

#include <cstdint>

namespace eng::gl {

void model_matrix_attributes(GLuint first, GLsizei stride, std::size_t offset) {
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(first + c);
    glVertexAttribPointer(first + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + c * 4 * sizeof(float)));
    glVertexAttribDivisor(first + c, 1);
  }
}

void GpuMesh::upload(const MeshData& data, GLuint instance_buffer) {
  vao = make_vertex_array();
  vertices = make_buffer();
  indices = make_buffer();
  glBindVertexArray(vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, vertices.get());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  index_count = GLsizei(data.indices.size());
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  model_matrix_attributes(MODEL_ATTRIB, 16 * sizeof(float), 0);
  glBindVertexArray(0);
}

void GpuMesh::point_instances(GLuint instance_buffer, std::size_t offset) const {
  glBindVertexArray(vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(MODEL_ATTRIB + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                          reinterpret_cast<const void*>(offset + c * 4 * sizeof(float)));
}

}  // namespace eng::gl

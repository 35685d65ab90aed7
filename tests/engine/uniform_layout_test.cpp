// The uniform blocks as the driver lays them out in the surface program (which reads all three)
// match the C++ structs the renderer uploads, byte for byte: the block's size and each member's
// offset, array stride and matrix stride. A member added to a struct but not to its block's
// description, or one of a type std140 pads differently, fails here instead of shading wrongly.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/gl_program.h"
#include "engine/render/internal/shader_sources.h"
#include "render_fixture.h"

namespace {

class UniformLayout : public RenderFixture {};

TEST_F(UniformLayout, TheDriversBlocksMatchTheStructs) {
  eng::gl::Program prog;
  std::string log;
  ASSERT_TRUE(eng::gl::build_program(eng::shaders::MESH_VS, eng::shaders::MESH_FS, prog, log,
                                     "#define TEXTURED\n#define GLOSSY\n"))
      << log;
  const GLuint p = prog.get();
  for (const eng::UniformBlock& b : eng::UNIFORM_BLOCKS) {
    SCOPED_TRACE(b.name);
    const GLuint block = glGetUniformBlockIndex(p, b.name);
    ASSERT_NE(block, GL_INVALID_INDEX);
    GLint size = 0, active = 0, binding = -1;
    glGetActiveUniformBlockiv(p, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    glGetActiveUniformBlockiv(p, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &active);
    glGetActiveUniformBlockiv(p, block, GL_UNIFORM_BLOCK_BINDING, &binding);
    EXPECT_EQ(std::size_t(size), b.size);
    EXPECT_EQ(std::size_t(active), b.member_count);
    EXPECT_EQ(GLuint(binding), b.binding);
    for (std::size_t i = 0; i < b.member_count; ++i) {
      const eng::UniformMember& m = b.members[i];
      SCOPED_TRACE(m.name);
      const std::string name = m.count > 0 ? std::string(m.name) + "[0]" : std::string(m.name);
      const char* names[] = {name.c_str()};
      GLuint index = GL_INVALID_INDEX;
      glGetUniformIndices(p, 1, names, &index);
      ASSERT_NE(index, GL_INVALID_INDEX);
      GLint in_block = -1, offset = -1, count = 0, array_stride = -1, matrix_stride = -1;
      glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_BLOCK_INDEX, &in_block);
      glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_OFFSET, &offset);
      glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_SIZE, &count);
      glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_ARRAY_STRIDE, &array_stride);
      glGetActiveUniformsiv(p, 1, &index, GL_UNIFORM_MATRIX_STRIDE, &matrix_stride);
      EXPECT_EQ(GLuint(in_block), block);
      EXPECT_EQ(std::size_t(offset), m.offset);
      EXPECT_EQ(std::size_t(count), m.count > 0 ? m.count : 1);
      if (m.count > 0) {
        EXPECT_EQ(std::size_t(array_stride), m.size / m.count);
      }
      if (std::string(m.type) == "mat4") {
        EXPECT_EQ(matrix_stride, GLint(sizeof(glm::vec4)));
      }
    }
  }
}

}  // namespace

#include "engine/render/internal/gl_program.h"

#include "engine/render/internal/shader_sources.h"

namespace eng::gl {
namespace {

bool compile(GLenum stage, const char* defines, const char* body, Shader& out, std::string& log) {
  out.reset(glCreateShader(stage));
  const char* vertex_only =
      stage == GL_VERTEX_SHADER ? shaders::VERTEX_COMMON : shaders::FRAGMENT_COMMON;
  const char* parts[] = {"#version 300 es\n", defines, shaders::COMMON, vertex_only, body};
  glShaderSource(out.get(), 5, parts, nullptr);
  glCompileShader(out.get());
  GLint ok = 0;
  glGetShaderiv(out.get(), GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(out.get(), GL_INFO_LOG_LENGTH, &len);
  std::string msg(std::size_t(len > 0 ? len : 1), '\0');
  glGetShaderInfoLog(out.get(), GLsizei(msg.size()), nullptr, msg.data());
  log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg;
  return false;
}

}  // namespace

bool build_program(const char* vertex, const char* fragment, Program& out, std::string& log,
                   const char* defines) {
  Shader vs, fs;
  if (!compile(GL_VERTEX_SHADER, defines, vertex, vs, log) ||
      !compile(GL_FRAGMENT_SHADER, defines, fragment, fs, log))
    return false;
  out.reset(glCreateProgram());
  glAttachShader(out.get(), vs.get());
  glAttachShader(out.get(), fs.get());
  glLinkProgram(out.get());
  GLint ok = 0;
  glGetProgramiv(out.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(out.get(), GL_INFO_LOG_LENGTH, &len);
    std::string msg(std::size_t(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(out.get(), GLsizei(msg.size()), nullptr, msg.data());
    log += "link: " + msg;
    out.reset();
    return false;
  }
  // Blocks a program does not use report GL_INVALID_INDEX and are left alone.
  if (GLuint i = glGetUniformBlockIndex(out.get(), "Frame"); i != GL_INVALID_INDEX)
    glUniformBlockBinding(out.get(), i, FRAME_BLOCK);
  if (GLuint i = glGetUniformBlockIndex(out.get(), "Lights"); i != GL_INVALID_INDEX)
    glUniformBlockBinding(out.get(), i, LIGHTS_BLOCK);
  if (GLuint i = glGetUniformBlockIndex(out.get(), "LightColors"); i != GL_INVALID_INDEX)
    glUniformBlockBinding(out.get(), i, LIGHT_COLORS_BLOCK);
  return true;
}

}  // namespace eng::gl

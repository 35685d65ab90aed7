#include "engine/render/internal/gl_program.h"

#include <cstring>
#include <iterator>

#include "engine/render/internal/frame_uniforms.h"
#include "engine/render/internal/shader_sources.h"

namespace eng::gl {
namespace {

// From GL_KHR_parallel_shader_compile (GLES 3 headers may lack it).
constexpr GLenum COMPLETION_STATUS = 0x91B1;

void source(GLenum stage, const char* defines, const char* body, Shader& out, bool prelude = true) {
  out.reset(glCreateShader(stage));
  if (prelude) {
    const char* vertex_only =
        stage == GL_VERTEX_SHADER ? shaders::VERTEX_COMMON : shaders::FRAGMENT_COMMON;
    const char* parts[] = {"#version 300 es\n",
                           defines,
                           shaders::PRECISION,
                           uniform_blocks_glsl().c_str(),
                           shaders::COMMON,
                           vertex_only,
                           body};
    glShaderSource(out.get(), GLsizei(std::size(parts)), parts, nullptr);
  } else {
    // Only the version line and the precisions: the program declares nothing it does not bind.
    const char* parts[] = {"#version 300 es\n", defines, shaders::PRECISION, body};
    glShaderSource(out.get(), GLsizei(std::size(parts)), parts, nullptr);
  }
  glCompileShader(out.get());
}

// After the compile has finished: false with the driver's words added to `log`.
bool compiled(GLenum stage, const Shader& s, std::string& log) {
  GLint ok = 0;
  glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  GLint len = 0;
  glGetShaderiv(s.get(), GL_INFO_LOG_LENGTH, &len);
  std::string msg(std::size_t(len > 0 ? len : 1), '\0');
  glGetShaderInfoLog(s.get(), GLsizei(msg.size()), nullptr, msg.data());
  log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + msg;
  return false;
}

Program link(const Shader& vs, const Shader& fs) {
  Program p(glCreateProgram());
  glAttachShader(p.get(), vs.get());
  glAttachShader(p.get(), fs.get());
  glLinkProgram(p.get());
  return p;
}

// After the link has finished: false with the driver's words (the stages' first) in `log`.
bool linked(const Program& p, const Shader& vs, const Shader& fs, std::string& log) {
  GLint ok = 0;
  glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
  if (ok) {
    // Blocks a program does not use report GL_INVALID_INDEX and are left alone.
    for (const UniformBlock& b : UNIFORM_BLOCKS)
      if (GLuint i = glGetUniformBlockIndex(p.get(), b.name); i != GL_INVALID_INDEX)
        glUniformBlockBinding(p.get(), i, b.binding);
    return true;
  }
  // A stage that did not compile says why better than the link does.
  if (!compiled(GL_VERTEX_SHADER, vs, log) || !compiled(GL_FRAGMENT_SHADER, fs, log)) return false;
  GLint len = 0;
  glGetProgramiv(p.get(), GL_INFO_LOG_LENGTH, &len);
  std::string msg(std::size_t(len > 0 ? len : 1), '\0');
  glGetProgramInfoLog(p.get(), GLsizei(msg.size()), nullptr, msg.data());
  log += "link: " + msg;
  return false;
}

}  // namespace

bool build_program(const char* vertex, const char* fragment, Program& out, std::string& log,
                   const char* defines) {
  Shader vs, fs;
  source(GL_VERTEX_SHADER, defines, vertex, vs);
  source(GL_FRAGMENT_SHADER, defines, fragment, fs);
  Program p = link(vs, fs);
  if (!linked(p, vs, fs, log)) {
    out.reset();
    return false;
  }
  out = std::move(p);
  return true;
}

bool has_parallel_compile() {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (name && (std::strcmp(name, "GL_KHR_parallel_shader_compile") == 0 ||
                 std::strcmp(name, "GL_ARB_parallel_shader_compile") == 0))
      return true;
  }
  return false;
}

void ProgramQueue::add(Program& out, const char* vertex, const char* fragment,
                       const char* defines) {
  Job j;
  j.out = &out;
  j.vs = vertex;
  j.fs = fragment;
  j.defines = defines;
  jobs_.push_back(std::move(j));
  ++waiting_;
}

void ProgramQueue::start(Job& j) {
  source(GL_VERTEX_SHADER, j.defines, j.vs, j.vshader);
  source(GL_FRAGMENT_SHADER, j.defines, j.fs, j.fshader);
  j.prog = link(j.vshader, j.fshader);
  j.state = Job::Building;
}

bool ProgramQueue::complete(Job& j) {
  j.state = Job::Done;
  --waiting_;
  std::string log;
  const bool ok = linked(j.prog, j.vshader, j.fshader, log);
  j.vshader.reset();
  j.fshader.reset();
  if (!ok) {
    j.prog.reset();
    if (error_.empty()) error_ = log.empty() ? std::string("a program does not link") : log;
    return false;
  }
  *j.out = std::move(j.prog);
  ++linked_last_;
  return true;
}

void ProgramQueue::step(int budget, bool force_serial) {
  linked_last_ = 0;
  if (!probed_) {
    parallel_ = has_parallel_compile();
    probed_ = true;
  }
  if (parallel_ && !force_serial) {
    // Asking whether a program is done never waits. Handing one over may cost its whole
    // compile on a driver that has the extension but compiles on the calling thread all the
    // same (Mesa's software rasterizer does), so a step hands over `budget` of them.
    for (Job& j : jobs_) {
      if (budget <= 0) break;
      if (j.state != Job::Queued) continue;
      start(j);
      --budget;
    }
    for (Job& j : jobs_) {
      if (j.state != Job::Building) continue;
      GLint done = GL_FALSE;
      glGetProgramiv(j.prog.get(), COMPLETION_STATUS, &done);
      if (done) complete(j);
    }
    return;
  }
  // One at a time to the end: each step waits for at most `budget` programs.
  for (Job& j : jobs_) {
    if (budget <= 0) break;
    if (j.state == Job::Done) continue;
    if (j.state == Job::Queued) start(j);
    complete(j);
    --budget;
  }
}

bool ProgramQueue::finish() {
  linked_last_ = 0;
  // All handed over first, so that a driver with threads of its own builds them side by side.
  for (Job& j : jobs_)
    if (j.state == Job::Queued) start(j);
  for (Job& j : jobs_)
    if (j.state == Job::Building) complete(j);
  return !failed();
}

bool fine_derivatives() {
  // The value is 1 only in the quad's lower right pixel, so its step along x is 0 in the quad's
  // first row and 1 in its second where each row has its own, and the same in both otherwise.
  static const char* const VS = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
  static const char* const FS = R"(
layout(location = 0) out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) & 1;
  float f = float(p.x * p.y);
  o_color = vec4(abs(dFdx(f)), abs(dFdy(f)), 0.0, 1.0);
}
)";
  // Without the shared prelude: its uniform blocks would count as used and stay unbound here,
  // and WebGL drops a draw with an unbound block (GL_INVALID_OPERATION), leaving zeros to read.
  Shader vs, fs;
  source(GL_VERTEX_SHADER, "", VS, vs, false);
  source(GL_FRAGMENT_SHADER, "", FS, fs, false);
  Program prog = link(vs, fs);
  std::string log;
  if (!linked(prog, vs, fs, log)) return false;
  Texture colour = make_texture();
  glBindTexture(GL_TEXTURE_2D, colour.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  set_clamped_filter(GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  GLint old_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &old_fbo);
  Framebuffer fbo = make_framebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0);
  bool fine = false;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    VertexArray vao = make_vertex_array();
    glViewport(0, 0, 2, 2);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(prog.get());
    glBindVertexArray(vao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    unsigned char px[16] = {};
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Rows 0 and 1 of the x step (red), columns 0 and 1 of the y step (green).
    fine = px[0] < 128 && px[8] > 128 && px[1] < 128 && px[5] > 128;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(old_fbo));
  return fine;
}

}  // namespace eng::gl

#include "engine/ui/canvas_gl.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <utility>

#include "engine/ui/ui_root.h"

namespace eng::ui {

namespace {

template <void (*Delete)(GLuint)>
class GlObject {
 public:
  GlObject() = default;
  explicit GlObject(GLuint id) : id_(id) {}
  ~GlObject() {
    if (id_) Delete(id_);
  }
  GlObject(GlObject&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  GlObject& operator=(GlObject&& o) noexcept {
    if (this != &o) {
      if (id_) Delete(id_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  GLuint get() const { return id_; }

 private:
  GLuint id_ = 0;
};

void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
void delete_shader(GLuint id) { glDeleteShader(id); }
void delete_program(GLuint id) { glDeleteProgram(id); }

using GlBuffer = GlObject<delete_buffer>;
using GlVertexArray = GlObject<delete_vertex_array>;
using GlTexture = GlObject<delete_texture>;
using GlShader = GlObject<delete_shader>;
using GlProgram = GlObject<delete_program>;

const char* const VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_params;
layout(location = 3) in vec4 a_fill;
layout(location = 4) in vec4 a_border;
layout(location = 5) in float a_kind;
uniform vec2 u_viewport;
out vec2 v_local;
out vec4 v_params;
out vec4 v_fill;
out vec4 v_border;
flat out int v_kind;
void main() {
  v_local = a_local;
  v_params = a_params;
  v_fill = a_fill;
  v_border = a_border;
  v_kind = int(a_kind + 0.5);
  gl_Position = vec4(a_pos.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_pos.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Local coordinates are window pixels, so a distance of half a pixel either side of an edge is
// its smoothing band.
const char* const FRAGMENT_SHADER = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D u_atlas;
in vec2 v_local;
in vec4 v_params;
in vec4 v_fill;
in vec4 v_border;
flat in int v_kind;
out vec4 o_color;
float sd_box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  if (v_kind == 0) {
    o_color = v_fill * texelFetch(u_atlas, ivec2(v_local), 0).r;
    return;
  }
  float d;
  vec4 color = v_fill;
  if (v_kind == 1) {
    d = sd_box(v_local, v_params.xy, v_params.z);
    if (v_params.w > 0.0) color = mix(v_border, v_fill, clamp(0.5 - (d + v_params.w), 0.0, 1.0));
  } else {
    vec2 p = vec2(abs(v_local.x), v_local.y);
    vec2 sc = v_params.zw;
    d = ((sc.y * p.x > sc.x * p.y) ? length(p - sc * v_params.x) : abs(length(p) - v_params.x)) - v_params.y;
  }
  o_color = color * clamp(0.5 - d, 0.0, 1.0);
}
)";

GLuint compile(GLenum type, const char* source) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

struct CanvasGL::Impl {
  GlProgram program;
  GlVertexArray vao;
  GlBuffer vbo, ibo;
  GlTexture atlas;
  GLint viewport_loc = -1;
  int atlas_height = 0;
  std::uint64_t atlas_generation = ~0ull;
  std::uint64_t uploaded_version = 0;
  const DrawList* uploaded_list = nullptr;
};

CanvasGL::CanvasGL() = default;
CanvasGL::~CanvasGL() = default;

bool CanvasGL::init() {
  impl_.reset();
  GlShader vs(compile(GL_VERTEX_SHADER, VERTEX_SHADER));
  GlShader fs(compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
  if (!vs.get() || !fs.get()) return false;
  auto m = std::make_unique<Impl>();
  m->program = GlProgram(glCreateProgram());
  glAttachShader(m->program.get(), vs.get());
  glAttachShader(m->program.get(), fs.get());
  glLinkProgram(m->program.get());
  GLint ok = 0;
  glGetProgramiv(m->program.get(), GL_LINK_STATUS, &ok);
  if (!ok) return false;
  m->viewport_loc = glGetUniformLocation(m->program.get(), "u_viewport");
  glUseProgram(m->program.get());
  glUniform1i(glGetUniformLocation(m->program.get(), "u_atlas"), 0);
  glUseProgram(0);

  GLuint id = 0;
  glGenVertexArrays(1, &id);
  m->vao = GlVertexArray(id);
  glGenBuffers(1, &id);
  m->vbo = GlBuffer(id);
  glGenBuffers(1, &id);
  m->ibo = GlBuffer(id);
  glGenTextures(1, &id);
  m->atlas = GlTexture(id);

  glBindVertexArray(m->vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo.get());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo.get());
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, lx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, params)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, fill)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, border)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, kind)));
  glBindVertexArray(0);

  glBindTexture(GL_TEXTURE_2D, m->atlas.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) return false;
  impl_ = std::move(m);
  return true;
}

void CanvasGL::render(const DrawList& list, GlyphAtlas& atlas, int width, int height) {
  draw_calls_ = 0;
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& m = *impl_;

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.atlas.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GlyphAtlas::Dirty dirty = atlas.take_dirty();
  if (dirty.resized || m.atlas_height != atlas.height() || m.atlas_generation != atlas.generation()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    m.atlas_height = atlas.height();
    m.atlas_generation = atlas.generation();
  } else if (dirty.y0 < dirty.y1) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.y0, atlas.width(), dirty.y1 - dirty.y0, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data() + static_cast<std::size_t>(dirty.y0) * static_cast<std::size_t>(atlas.width()));
  }

  glBindVertexArray(m.vao.get());
  if (&list != m.uploaded_list || list.version != m.uploaded_version || list.version == 0) {
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex)),
                 list.vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                 list.indices.data(), GL_DYNAMIC_DRAW);
    m.uploaded_list = &list;
    m.uploaded_version = list.version;
  }

  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.program.get());
  glUniform2f(m.viewport_loc, float(width), float(height));

  // The scissor is set only where it changes: most commands share one state.
  glDisable(GL_SCISSOR_TEST);
  bool scissoring = false;
  ClipRect scissor{0, 0, -1, -1};  // none yet
  for (const DrawCommand& cmd : list.commands) {
    if (cmd.index_count == 0) continue;
    if (cmd.clipped && (cmd.clip.w <= 0 || cmd.clip.h <= 0)) continue;
    if (cmd.clipped != scissoring) {
      scissoring = cmd.clipped;
      scissoring ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    }
    if (cmd.clipped && cmd.clip != scissor) {
      scissor = cmd.clip;
      glScissor(cmd.clip.x, height - (cmd.clip.y + cmd.clip.h), cmd.clip.w, cmd.clip.h);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(cmd.first_index) * sizeof(std::uint32_t)));
    ++draw_calls_;
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void CanvasGL::render(UiRoot& ui) {
  const DrawList& list = ui.frame();
  render(list, ui.atlas(), static_cast<int>(ui.pixel_size().x), static_cast<int>(ui.pixel_size().y));
}

}  // namespace eng::ui

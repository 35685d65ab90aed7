/*
 * Draws a DrawList with OpenGL ES, either straight into the bound framebuffer or through a kept
 * texture. upload sends the atlas and the vertices when they changed, and draw walks the commands;
 * render does both each time. render_layer draws directly on a frame whose list, size or atlas
 * changed, draws into the layer on the next unchanged one, and from then on only lays that texture
 * over the tiles the interface touches. init must succeed first; until then both do nothing. These
 * calls, and the destruction of the GL objects, need the context current.
 */
#include "engine/ui/canvas_gl.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/ui/ui_root.h"

namespace eng::ui {

namespace {

// Owns one GL name and deletes it with the function given as the template argument. Name 0 means
// that nothing is owned; a move leaves 0 in the source, so a name is deleted once.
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
void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }

using GlBuffer = GlObject<delete_buffer>;
using GlVertexArray = GlObject<delete_vertex_array>;
using GlTexture = GlObject<delete_texture>;
using GlShader = GlObject<delete_shader>;
using GlProgram = GlObject<delete_program>;
using GlFramebuffer = GlObject<delete_framebuffer>;

// The kept layer laid over the frame: its pixels as they are (premultiplied), over the squares
// that the interface covers.
const char* const LAYER_VERTEX_SHADER = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
uniform vec2 u_viewport;
void main() {
  gl_Position = vec4(a_pos.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_pos.y / u_viewport.y * 2.0, 0.0,
                     1.0);
}
)";
// Fetches by window position without scaling, so the layer must have the frame's size. Layer and
// frame share the same viewport and count rows from the bottom, so no flip is needed.
const char* const LAYER_FRAGMENT_SHADER = R"(#version 300 es
precision mediump float;
uniform sampler2D u_layer;
out vec4 o_color;
void main() { o_color = texelFetch(u_layer, ivec2(gl_FragCoord.xy), 0); }
)";
// The squares, in window pixels, that the layer is laid over where the interface drew.
constexpr int LAYER_TILE = 32;

// Pixel positions become clip space with y turned over: in a viewport of 800 by 600, (0, 0) gives
// (-1, 1) and (800, 600) gives (1, -1). Adding 0.5 before the cast keeps a kind that arrives
// slightly low from falling to the number below. The fragment shader then chooses by kind: 0 reads
// the atlas, 1 measures a rounded box, and the rest an arc with round ends.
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

// Gives 0 when the source does not compile, after deleting the shader, so link only has to test
// for 0.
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

// Holds the GL objects and a record of what was last uploaded and drawn. A list is recognised by
// address and version, so one whose contents change must get a new version, or 0; otherwise the
// old vertices and layer stay on screen.
struct CanvasGL::Impl {
  GlProgram program;
  GlVertexArray vao;
  GlBuffer vbo, ibo;
  GlTexture atlas;
  GLint viewport_loc = -1;
  // Height 0 matches no atlas that has rows, so the first upload allocates the texture.
  int atlas_height = 0;
  std::uint64_t atlas_generation = ~0ull;
  std::uint64_t uploaded_version = 0;
  const DrawList* uploaded_list = nullptr;

  // The interface drawn once into a texture of its own while it stands still, then laid over
  // each frame: the list, its version and the size it was drawn at.
  GlProgram layer_program;
  GLint layer_viewport_loc = -1;
  GlVertexArray layer_vao;
  GlBuffer layer_vbo;
  GlTexture layer;
  GlFramebuffer layer_fbo;
  int layer_w = 0, layer_h = 0;
  bool layer_ok = true;      // the layer can be drawn into at its size
  bool layer_drawn = false;  // the texture holds the list of `last_list` / `last_version`
  const DrawList* last_list = nullptr;
  std::uint64_t last_version = 0;
  int last_w = 0, last_h = 0;
  GLsizei layer_vertices = 0;  // of the squares it is laid over
  std::vector<float> squares;
};

namespace {

// The two GlShader owners delete the shaders on return; GL keeps an attached shader alive until
// its program is deleted. A failed compile or link gives 0.
GLuint link(const char* vertex, const char* fragment) {
  GlShader vs(compile(GL_VERTEX_SHADER, vertex));
  GlShader fs(compile(GL_FRAGMENT_SHADER, fragment));
  if (!vs.get() || !fs.get()) return 0;
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs.get());
  glAttachShader(p, fs.get());
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The squares of LAYER_TILE pixels that the list's triangles touch, as runs along each row of
// them, two triangles a run in window pixels.
void layer_squares(const DrawList& list, int width, int height, std::vector<float>& out) {
  out.clear();
  // Rounded up so that a partly filled last tile counts: width 100 gives (100 + 31) / 32 = 4
  // columns.
  const int cols = (width + LAYER_TILE - 1) / LAYER_TILE;
  const int rows = (height + LAYER_TILE - 1) / LAYER_TILE;
  std::vector<std::uint8_t> touched(std::size_t(cols) * std::size_t(rows), 0);
  for (const DrawCommand& cmd : list.commands) {
    if (cmd.index_count == 0 || (cmd.clipped && (cmd.clip.w <= 0 || cmd.clip.h <= 0))) continue;
    for (std::uint32_t i = 0; i + 2 < cmd.index_count; i += 3) {
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t idx = list.indices[cmd.first_index + i + k];
        if (idx >= list.vertices.size()) continue;
        const Vertex& v = list.vertices[idx];
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
      }
      if (cmd.clipped) {
        // The bounds are cut to the clip because draw's scissor cuts the same pixels, so tiles
        // beyond it stay empty.
        x0 = std::max(x0, float(cmd.clip.x));
        y0 = std::max(y0, float(cmd.clip.y));
        x1 = std::min(x1, float(cmd.clip.x + cmd.clip.w));
        y1 = std::min(y1, float(cmd.clip.y + cmd.clip.h));
      }
      if (!(x0 < x1 && y0 < y1)) continue;
      // A triangle's bounding box may mark tiles that it does not reach, and the clamp pulls parts
      // beyond the frame onto the edge tiles. That costs some fill but changes no pixel, as the
      // layer is transparent there. With x from 40 to 70, columns 1 and 2 are marked.
      const int c0 = std::clamp(int(x0) / LAYER_TILE, 0, cols - 1);
      const int c1 = std::clamp(int(x1) / LAYER_TILE, 0, cols - 1);
      const int r0 = std::clamp(int(y0) / LAYER_TILE, 0, rows - 1);
      const int r1 = std::clamp(int(y1) / LAYER_TILE, 0, rows - 1);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          touched[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = 1;
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols;) {
      if (!touched[std::size_t(r) * std::size_t(cols) + std::size_t(c)]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < cols && touched[std::size_t(r) * std::size_t(cols) + std::size_t(c)]) ++c;
      // A run stops at the frame's edge and not at the tile's: columns 2 to 4 at width 150 give x
      // from 64 to min(160, 150) = 150. Runs do not overlap, so no pixel is blended twice.
      const float ax = float(start * LAYER_TILE), bx = float(std::min(c * LAYER_TILE, width));
      const float ay = float(r * LAYER_TILE), by = float(std::min((r + 1) * LAYER_TILE, height));
      out.insert(out.end(), {ax, ay, bx, ay, bx, by, ax, ay, bx, by, ax, by});
    }
  }
}

}  // namespace

CanvasGL::CanvasGL() = default;
CanvasGL::~CanvasGL() = default;

bool CanvasGL::init() {
  // Dropped first, so that a failed init leaves impl_ null and the render calls do nothing. The
  // new state is built in m and handed over only at the end.
  impl_.reset();
  auto m = std::make_unique<Impl>();
  m->program = GlProgram(link(VERTEX_SHADER, FRAGMENT_SHADER));
  if (!m->program.get()) return false;
  m->viewport_loc = glGetUniformLocation(m->program.get(), "u_viewport");
  glUseProgram(m->program.get());
  // The program remembers the sampler's unit, so setting it once is enough; the drawing code then
  // binds its texture to unit 0.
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
  // Bound while the vertex array is bound, which records the index buffer. upload relies on this:
  // it fills the index buffer after binding only the vertex array.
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
  // The four bytes are normalized to 0 to 1 and read in memory order, red first, which matches
  // pack on a little-endian machine.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, fill)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, border)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, kind)));
  glBindVertexArray(0);

  glBindTexture(GL_TEXTURE_2D, m->atlas.get());
  // There are no mipmaps, so the default minifying filter would leave the texture incomplete and
  // fetches from it undefined.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  m->layer_program = GlProgram(link(LAYER_VERTEX_SHADER, LAYER_FRAGMENT_SHADER));
  if (!m->layer_program.get()) return false;
  m->layer_viewport_loc = glGetUniformLocation(m->layer_program.get(), "u_viewport");
  glUseProgram(m->layer_program.get());
  glUniform1i(glGetUniformLocation(m->layer_program.get(), "u_layer"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &id);
  m->layer_vao = GlVertexArray(id);
  glGenBuffers(1, &id);
  m->layer_vbo = GlBuffer(id);
  glGenTextures(1, &id);
  m->layer = GlTexture(id);
  glGenFramebuffers(1, &id);
  m->layer_fbo = GlFramebuffer(id);
  glBindVertexArray(m->layer_vao.get());
  glBindBuffer(GL_ARRAY_BUFFER, m->layer_vbo.get());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  // The error flag also holds what earlier calls raised, so init expects it to be clear on entry.
  if (glGetError() != GL_NO_ERROR) return false;
  impl_ = std::move(m);
  return true;
}

void CanvasGL::render(const DrawList& list, GlyphAtlas& atlas, int width, int height) {
  draw_calls_ = 0;
  if (!impl_ || width <= 0 || height <= 0) return;
  upload(list, atlas);
  draw(list, width, height);
}

void CanvasGL::render_layer(const DrawList& list, GlyphAtlas& atlas, int width, int height,
                            unsigned framebuffer) {
  draw_calls_ = 0;
  layer_kept_ = false;
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& m = *impl_;
  // Done before the comparison, because new glyph pixels make a kept layer stale even when the
  // list is the same.
  const bool atlas_changed = upload(list, atlas);
  // Version 0 never counts as unchanged, so such a list is drawn directly every time.
  const bool same = !atlas_changed && &list == m.last_list && list.version == m.last_version &&
                    list.version != 0 && width == m.last_w && height == m.last_h;
  m.last_list = &list;
  m.last_version = list.version;
  m.last_w = width;
  m.last_h = height;
  if (!same || !m.layer_ok) {
    // Changed since the last frame: drawn straight on, as an interface that moves is drawn.
    m.layer_drawn = false;
    draw(list, width, height);
    return;
  }
  if (!m.layer_drawn) {
    // Still for a frame: drawn once more, into the layer, which later frames lay over theirs.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.layer.get());
    // Storage and attachment are renewed only when the size changes; a new drawing at the same
    // size reuses them.
    if (m.layer_w != width || m.layer_h != height) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, m.layer_fbo.get());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.layer.get(), 0);
      m.layer_w = width;
      m.layer_h = height;
      // Asked once a size: where the layer cannot be drawn into, the list is drawn straight on.
      m.layer_ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      if (!m.layer_ok) {
        // The check left the layer's framebuffer bound, so the caller's has to be put back before
        // drawing.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        draw(list, width, height);
        return;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.layer_fbo.get());
    glViewport(0, 0, width, height);
    // glClear obeys the scissor, so the test is turned off to clear the whole layer. Starting from
    // transparent black lets the alpha build up: two stacked fills of alpha 0.5 leave 0.75, and
    // the layer then lets 0.25 of the frame through.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(list, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    layer_squares(list, width, height, m.squares);
    glBindBuffer(GL_ARRAY_BUFFER, m.layer_vbo.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.squares.size() * sizeof(float)), m.squares.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Each vertex is two floats: one run is 12 floats, so 6 vertices.
    m.layer_vertices = GLsizei(m.squares.size() / 2);
    m.layer_drawn = true;
  }
  // Laid over the frame where the interface is, as its own draws would have blended.
  layer_kept_ = true;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(m.layer_program.get());
  glUniform2f(m.layer_viewport_loc, float(width), float(height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.layer.get());
  glBindVertexArray(m.layer_vao.get());
  if (m.layer_vertices > 0) {
    glDrawArrays(GL_TRIANGLES, 0, m.layer_vertices);
    ++draw_calls_;
  }
  // Depth writes go back on because a later clear of the depth buffer obeys this mask. The depth
  // test stays off and blending stays on for whoever draws next.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

bool CanvasGL::upload(const DrawList& list, GlyphAtlas& atlas) {
  Impl& m = *impl_;
  bool atlas_changed = false;

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.atlas.get());
  // Rows are one byte a pixel without padding; the default alignment of 4 would misread widths
  // that are not multiples of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GlyphAtlas::Dirty dirty = atlas.take_dirty();
  if (dirty.resized || m.atlas_height != atlas.height() ||
      m.atlas_generation != atlas.generation()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.pixels().data());
    m.atlas_height = atlas.height();
    m.atlas_generation = atlas.generation();
    atlas_changed = true;
  } else if (dirty.y0 < dirty.y1) {
    atlas_changed = true;
    // Only whole changed rows are sent: y0 = 10, y1 = 14 and a width of 512 send 4 rows starting
    // at byte 5120.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirty.y0, atlas.width(), dirty.y1 - dirty.y0, GL_RED,
                    GL_UNSIGNED_BYTE,
                    atlas.pixels().data() + static_cast<std::size_t>(dirty.y0) *
                                                static_cast<std::size_t>(atlas.width()));
  }

  glBindVertexArray(m.vao.get());
  if (&list != m.uploaded_list || list.version != m.uploaded_version || list.version == 0) {
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex)),
                 list.vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                 list.indices.data(), GL_DYNAMIC_DRAW);
    m.uploaded_list = &list;
    m.uploaded_version = list.version;
  }
  glBindVertexArray(0);
  return atlas_changed;
}

// Draws into whichever framebuffer is bound, the layer's or the caller's, and needs upload to have
// run for this list. It sets the state it depends on and does not rely on what the caller left.
void CanvasGL::draw(const DrawList& list, int width, int height) {
  Impl& m = *impl_;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m.atlas.get());
  glBindVertexArray(m.vao.get());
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
  // A size of -1 equals no clip that reaches the comparison, so the first clipped command sets the
  // box. GL keeps the box while the test is off, so returning to the same clip needs no new call.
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
      // GL counts the scissor box from the bottom: at height 600, a clip at y 100 that is 50 high
      // starts at 600 - 150 = 450.
      glScissor(cmd.clip.x, height - (cmd.clip.y + cmd.clip.h), cmd.clip.w, cmd.clip.h);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(cmd.first_index) *
                                                 sizeof(std::uint32_t)));
    ++draw_calls_;
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void CanvasGL::render(UiRoot& ui) {
  // Taken before the atlas is uploaded, so any glyphs added while the frame is built reach the
  // texture in time for this draw.
  const DrawList& list = ui.frame();
  render(list, ui.atlas(), static_cast<int>(ui.pixel_size().x),
         static_cast<int>(ui.pixel_size().y));
}

}  // namespace eng::ui

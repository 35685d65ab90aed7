/*
 * Wraps each kind of GL name in a move-only handle built from one template, with a deleter per
 * kind as its argument. The make functions generate a name and return it already owned, while
 * shaders and programs are wrapped where they are created. Every deletion goes through reset(), so
 * the context that made the object must be current whenever a handle holding one is reset,
 * assigned over or destroyed.
 */
#pragma once
// Owning handles for GL objects: each deletes its object when it dies; moving hands it over.
// Only the renderer's own files include this (it pulls in the GLES 3 header).
#include <GLES3/gl3.h>

#include <utility>

namespace eng::gl {

// Delete is part of the type, so a Buffer cannot be passed where a Texture is expected, and the
// handle stores nothing but the name.
template <void (*Delete)(GLuint)>
class Object {
 public:
  Object() = default;
  explicit Object(GLuint id) : id_(id) {}
  ~Object() { reset(); }
  Object(Object&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Object& operator=(Object&& o) noexcept {
    // Without this test a self-move would delete the object and leave the handle empty.
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  // Takes ownership of `id`, which must not be the name already held: that one is deleted first. 0
  // just empties the handle.
  void reset(GLuint id = 0) {
    if (id_) Delete(id_);
    id_ = id;
  }

 private:
  GLuint id_ = 0;
};

namespace detail {
inline void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
inline void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void delete_renderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
// A shader still attached to a program is only marked for deletion, so ProgramQueue can drop its
// shaders once linked.
inline void delete_shader(GLuint id) { glDeleteShader(id); }
inline void delete_program(GLuint id) { glDeleteProgram(id); }
}  // namespace detail

using Buffer = Object<detail::delete_buffer>;
using VertexArray = Object<detail::delete_vertex_array>;
using Texture = Object<detail::delete_texture>;
using Framebuffer = Object<detail::delete_framebuffer>;
using Renderbuffer = Object<detail::delete_renderbuffer>;
using Shader = Object<detail::delete_shader>;
using Program = Object<detail::delete_program>;

inline Buffer make_buffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
inline VertexArray make_vertex_array() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
inline Texture make_texture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}
// The bound 2D texture's filter for both minifying and magnifying, with its edges clamped.
inline void set_clamped_filter(GLint filter) {
  // GL's default minifying filter needs mipmaps; a texture with level 0 alone would be incomplete.
  // Magnifying accepts only GL_NEAREST or GL_LINEAR, so `filter` must be one of these.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
inline Framebuffer make_framebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}
inline Renderbuffer make_renderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

}  // namespace eng::gl

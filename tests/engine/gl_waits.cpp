/*
 * Defines functions under the names of GL queries and waits, so that the program's calls to those
 * names arrive here first. Each looks up the next definition of its own symbol once, on its first
 * call, records the call in two shared atomics, and passes the arguments and the result through
 * unchanged. A caller resets the record, runs the code it wants to measure, then reads the total
 * and the latest name.
 */
#include "gl_waits.h"

#include <GLES3/gl3.h>
#include <dlfcn.h>

namespace gl_waits {
namespace {

std::atomic<std::int64_t> calls{0};
std::atomic<const char*> named{"none"};

// The name and the total are two separate atomic steps, so another thread can see the new name
// beside the old total. Only the pointer is kept, which works because the macro passes string
// literals.
void counted(const char* name) {
  named.store(name);
  calls.fetch_add(1);
}

// The driver's function of that name: the next one after the program's own.
template <class F>
F driver(const char* name) {
  // RTLD_NEXT searches after the object holding this code; an ordinary lookup could find the
  // wrapper itself and recurse without end.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

std::int64_t count() { return calls.load(); }
void reset() {
  calls.store(0);
  named.store("none");
}
const char* last() { return named.load(); }

}  // namespace gl_waits

// Each counts, then hands the call on with the same arguments.
#define GL_WAIT(ret, name, params, args)                                    \
  ret name params {                                                         \
    static const auto driver_fn = gl_waits::driver<decltype(&name)>(#name); \
    gl_waits::counted(#name);                                               \
    return driver_fn args;                                                  \
  }

extern "C" {
GL_WAIT(void, glGetIntegerv, (GLenum p, GLint* d), (p, d))
GL_WAIT(void, glGetInteger64v, (GLenum p, GLint64* d), (p, d))
GL_WAIT(void, glGetFloatv, (GLenum p, GLfloat* d), (p, d))
GL_WAIT(void, glGetBooleanv, (GLenum p, GLboolean* d), (p, d))
GL_WAIT(GLenum, glGetError, (void), ())
GL_WAIT(const GLubyte*, glGetString, (GLenum n), (n))
GL_WAIT(const GLubyte*, glGetStringi, (GLenum n, GLuint i), (n, i))
GL_WAIT(void, glGetProgramiv, (GLuint p, GLenum n, GLint* d), (p, n, d))
GL_WAIT(void, glGetShaderiv, (GLuint s, GLenum n, GLint* d), (s, n, d))
GL_WAIT(GLint, glGetUniformLocation, (GLuint p, const GLchar* n), (p, n))
GL_WAIT(GLuint, glGetUniformBlockIndex, (GLuint p, const GLchar* n), (p, n))
GL_WAIT(void, glGetInternalformativ, (GLenum t, GLenum f, GLenum n, GLsizei c, GLint* d),
        (t, f, n, c, d))
GL_WAIT(void, glGetQueryObjectuiv, (GLuint q, GLenum n, GLuint* d), (q, n, d))
GL_WAIT(void, glGetBufferParameteriv, (GLenum t, GLenum n, GLint* d), (t, n, d))
GL_WAIT(void, glGetTexParameteriv, (GLenum t, GLenum n, GLint* d), (t, n, d))
GL_WAIT(void, glGetFramebufferAttachmentParameteriv, (GLenum t, GLenum a, GLenum n, GLint* d),
        (t, a, n, d))
GL_WAIT(GLenum, glCheckFramebufferStatus, (GLenum t), (t))
GL_WAIT(GLenum, glClientWaitSync, (GLsync s, GLbitfield b, GLuint64 t), (s, b, t))
GL_WAIT(void, glReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),
        (x, y, w, h, f, t, p))
GL_WAIT(void, glFinish, (void), ())
}  // extern "C"

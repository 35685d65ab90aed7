#pragma once
// Building the renderer's GLSL programs: the version line and the shared blocks are prepended
// to each stage; the uniform blocks are bound to their binding points (frame_uniforms.h).
//
// ProgramQueue builds a set of programs over several frames without making any frame wait on
// the driver. Where the driver compiles in the background and says when it is done
// (GL_KHR_parallel_shader_compile), a few programs are handed to it each step and the queue
// only asks whether each has finished, which never waits. Elsewhere a few are compiled and
// linked each step, so that a frame waits on those few only. A program is handed out only once
// it is linked.
#include <string>
#include <vector>

#include "engine/render/internal/gl_objects.h"

namespace eng::gl {

// False with the driver's message in `log` when a stage does not compile or the program does
// not link. `defines` ("#define X\n" lines) go before both stages: a program's variants.
[[nodiscard]] bool build_program(const char* vertex, const char* fragment, Program& out,
                                 std::string& log, const char* defines = "");

// Whether the current context's screen derivatives are fine: worked out for each row and column
// of a 2 x 2 quad of pixels, rather than once for the whole quad. Draws a quad offscreen and reads
// it back; false when that cannot be done.
bool fine_derivatives();

// Whether the current context compiles and links in the background and can be asked, without
// waiting, whether it has finished.
bool has_parallel_compile();

class ProgramQueue {
 public:
  // A program to build into `out` (which must outlive the queue's work); the sources are kept
  // by pointer and must live as long.
  void add(Program& out, const char* vertex, const char* fragment, const char* defines = "");

  // Where the driver compiles in the background: hands it up to `budget` programs not yet
  // started and collects the finished ones without waiting. Elsewhere: builds up to `budget`
  // programs, to the end. `force_serial` takes the second way even where the first is had.
  void step(int budget, bool force_serial = false);
  // Builds everything left, waiting as long as it takes. False when a program failed.
  bool finish();

  int waiting() const { return waiting_; }  // programs not yet linked (failed ones neither)
  int linked_last_step() const { return linked_last_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }  // the driver's words for the first failure
  bool parallel() const { return parallel_; }

 private:
  struct Job {
    Program* out;
    const char* vs;
    const char* fs;
    const char* defines;
    Shader vshader, fshader;
    Program prog;
    enum { Queued, Building, Done } state = Queued;
  };
  void start(Job& j);
  // Checks a started job's link, binds its blocks and hands it out; false on a failure.
  bool complete(Job& j);

  std::vector<Job> jobs_;
  int waiting_ = 0;
  int linked_last_ = 0;
  bool parallel_ = false, probed_ = false;
  std::string error_;
};

}  // namespace eng::gl

// The environment of every test process, set before main, so that a test runs the same whether
// ctest or a person starts it: SDL's offscreen video and silent audio, no Mesa shader-cache
// writer still at work when the leak checker stops the process at exit (its tracer crashed on
// it), and the leaks of system libraries left out of the leak report. A variable already set
// in the environment wins.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  }
} test_environment;

}  // namespace

// The sanitizer's tracking of the dynamic TLS blocks that __tls_get_addr hands out is left off: at
// exit the leak checker read a bogus block from that record (Mesa's libraries, loaded at run time,
// use dynamic TLS) and its tracer crashed after every test had passed. Leaks are still checked.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// Leaks inside system libraries (drivers, audio back ends) are not ours to mend.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libopenal\n"
         "leak:libasound\n"
         "leak:libSDL2\n"
         "leak:libGLX_mesa\n"
         "leak:libEGL_mesa\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libdbus\n"
         "leak:libfontconfig\n"
         "leak:libpulse\n";
}

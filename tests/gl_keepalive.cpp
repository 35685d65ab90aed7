// GL drivers are pinned in memory for the whole test run. Render tests open and close GL contexts;
// when the last one closes, SDL unloads the driver, and the driver's own small leaks then show
// with no module name, so the sanitizer's suppressions cannot match them. Pinned, they stay named.
#include <dlfcn.h>
#include <glob.h>

#include <initializer_list>

namespace {

struct PinGlDrivers {
  PinGlDrivers() {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv2.so.2", "libglapi.so.0"})
      dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    glob_t found{};
    if (glob("/usr/lib/*/dri/swrast_dri.so", 0, nullptr, &found) == 0)
      for (size_t i = 0; i < found.gl_pathc; ++i)
        dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE);
    globfree(&found);
  }
} pin_gl_drivers;

}  // namespace

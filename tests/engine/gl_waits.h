#pragma once
// The GL calls that make the caller wait for the GPU to catch up (a browser's GL answers them
// only after a round trip to its GPU process): every glGet*, glReadPixels, glFinish and the
// framebuffer's status, counted as the program makes them. The test program puts its own
// functions of those names in front of the driver's (gl_waits.cpp); each counts, then calls
// the driver's.
#include <atomic>
#include <cstdint>

namespace gl_waits {

// Calls made since the last reset, of every function counted.
std::int64_t count();
void reset();
// The last function counted, for a failure's message.
const char* last();

}  // namespace gl_waits

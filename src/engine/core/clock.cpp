#include "engine/core/clock.h"

#include <chrono>

namespace eng {
namespace {
// Initialised during static initialisation, so the count starts with the program.
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

std::uint64_t ticks_msec() {
  const auto d = std::chrono::steady_clock::now() - g_start;
  return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace eng

/*
 * Reseeds the engine from two random_device draws together with the low and high halves of a clock
 * count.
 */
#include "engine/core/random.h"

#include <chrono>

namespace eng {

void Random::randomize() {
  std::random_device rd;
  const auto now =
      std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  std::seed_seq seq{rd(), rd(), unsigned(now), unsigned(now >> 32)};
  engine_.seed(seq);
}

}  // namespace eng

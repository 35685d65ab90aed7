#pragma once
// The millisecond clock, counting from program start.
#include <cstdint>

namespace eng {

std::uint64_t ticks_msec();

}  // namespace eng

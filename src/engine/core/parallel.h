#pragma once
// Runs independent jobs at once on the machine's cores: job(i) for every i below n, each exactly
// once, returning when all are done. Where threads cannot be had (a browser build without them,
// a system that refuses one), the jobs left run on the calling thread, one after another.
#include <cstddef>
#include <functional>

namespace eng {

void run_parallel(std::size_t n, const std::function<void(std::size_t)>& job);

}  // namespace eng

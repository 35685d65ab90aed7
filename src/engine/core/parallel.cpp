/*
 * Shares n jobs among the calling thread and its helpers, which all draw the next index from one
 * atomic counter.
 */
#include "engine/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace eng {

void run_parallel(std::size_t n, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) job(i);
  };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // The caller is a worker too: 3 jobs on 8 cores start 2 helpers, and 0 jobs start none.
  const std::size_t helpers = std::min(n, cores) - (n > 0 ? 1 : 0);
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    std::thread helper;
    if (!start_thread(helper, work)) break;  // the calling thread does the rest
    threads.push_back(std::move(helper));
  }
  work();
  for (std::thread& t : threads) t.join();
}

}  // namespace eng

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/parallel.h"

namespace {

TEST(RunParallel, RunsEveryJobExactlyOnce) {
  // Zero jobs must also return cleanly, and the counters are read straight after the call, so
  // every job must have finished by then.
  for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(6), std::size_t(200)}) {
    std::vector<std::atomic<int>> runs(n);
    eng::run_parallel(n, [&runs](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i << " of " << n;
  }
}

}  // namespace

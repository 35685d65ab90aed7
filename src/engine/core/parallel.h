#pragma once
// Work on the machine's other cores, and the one fallback for where threads cannot be had (a
// browser build without them, a system that refuses one): the caller does the work itself.
//   run_parallel(n, job): job(i) for every i below n, each exactly once, returning when all are
//     done; the jobs left run on the calling thread, one after another.
//   start_thread(t, job): job on a thread of its own in `t`; false, `t` left empty, when none.
//   start_async(job): job on a thread of its own, its result in the future; an invalid future
//     (valid() false, `job` not run) when none.
#include <cstddef>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace eng {

void run_parallel(std::size_t n, const std::function<void(std::size_t)>& job);

// Whether this build can start threads at all.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool THREADS = false;
#else
inline constexpr bool THREADS = true;
#endif

template <class F>
[[nodiscard]] bool start_thread(std::thread& thread, F&& job) {
  if constexpr (!THREADS) {
    return false;
  } else {
    try {
      thread = std::thread(std::forward<F>(job));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
}

template <class F>
[[nodiscard]] std::future<std::invoke_result_t<std::decay_t<F>>> start_async(F&& job) {
  if constexpr (!THREADS) {
    return {};
  } else {
    try {
      return std::async(std::launch::async, std::forward<F>(job));
    } catch (const std::system_error&) {
      return {};
    }
  }
}

}  // namespace eng

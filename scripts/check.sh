#!/usr/bin/env bash
# The gates beside the tests (`make check`), cheap enough for two cores:
#   strict   src/ built by GCC with -Wshadow -Wconversion -Werror (build/check)
#   tidy     clang-tidy's checks of .clang-tidy over src/, every finding an error
#   tsan     the suites that start threads, under ThreadSanitizer (build/tsan), with Mesa's
#            software rasterizer suppressed (scripts/tsan.supp)
#   format   the C++ laid out as .clang-format says (scripts/check-format.sh; --fix lays it out)
# One gate alone: scripts/check.sh format|strict|tidy|tsan.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
CHECK_DIR=build/check
TSAN_DIR=build/tsan
gates=("$@")
((${#gates[@]})) || gates=(format strict tidy tsan)

strict() {
  echo "== strict: GCC -Wshadow -Wconversion -Werror on src/"
  cmake -S . -B "$CHECK_DIR" -DCMAKE_BUILD_TYPE=Debug -DQARM_STRICT=ON -DQARM_TESTS=OFF \
    -DQARM_BENCH=OFF >/dev/null
  cmake --build "$CHECK_DIR" -j "$JOBS" --target qarmandis harness
}

tidy() {
  echo "== tidy: clang-tidy on src/"
  [[ -f "$CHECK_DIR/compile_commands.json" ]] ||
    cmake -S . -B "$CHECK_DIR" -DCMAKE_BUILD_TYPE=Debug -DQARM_STRICT=ON -DQARM_TESTS=OFF \
      -DQARM_BENCH=OFF >/dev/null
  run-clang-tidy -quiet -p "$CHECK_DIR" -j "$JOBS" "$PWD/src/(engine|game|harness|app)/.*\.cpp$" \
    > "$CHECK_DIR/tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$CHECK_DIR/tidy.log" | grep -E "(warning|error):" | sort -u >&2 ||
      cat "$CHECK_DIR/tidy.log" >&2
    echo "tidy: findings above (all of them in $CHECK_DIR/tidy.log)" >&2
    return 1
  }
  echo "tidy: no findings"
}

tsan() {
  echo "== tsan: the threads' suites under ThreadSanitizer"
  cmake -S . -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=Debug -DQARM_TSAN=ON -DQARM_TESTS=ON \
    -DQARM_BENCH=OFF >/dev/null
  cmake --build "$TSAN_DIR" -j "$JOBS" --target qarmandis_thread_tests
  local options="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1"
  (cd "$TSAN_DIR/bin" && TSAN_OPTIONS="$options ${TSAN_OPTIONS:-}" ./qarmandis_thread_tests --gtest_brief=1)
}

format() {
  echo "== format: the C++ as .clang-format lays it out"
  bash scripts/check-format.sh
}

for g in "${gates[@]}"; do
  case "$g" in
    format | strict | tidy | tsan) "$g" ;;
    *) echo "check: no gate named $g (format, strict, tidy, tsan)" >&2; exit 2 ;;
  esac
done
echo "check: ${gates[*]} passed"

#!/bin/sh
# Instructions per frame of the real world at 1280x720 under callgrind, on single-threaded
# llvmpipe through SDL's offscreen driver: instruction counts hold still on a busy machine where
# times do not. Counts only the measured frame (render and glFinish) after the warm-up frames.
#
#   bench/callgrind_frames.sh [BIN_DIR] [VIEW...]     (default: build/release/bin; spawn across cave)
#
# Prints one line a view: "VIEW  N M instructions/frame" and the frame's counters.
set -eu
bin=${1:-build/release/bin}
[ $# -gt 0 ] && shift
views=${*:-spawn across cave}
tool="$bin/qarmandis-frame-cost"
[ -x "$tool" ] || { echo "no $tool: build with -DQARM_BENCH=ON" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for view in $views; do
  LP_NUM_THREADS=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=false \
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect=measured_frame \
    --callgrind-out-file="$out/$view.out" "$tool" "$view" --warmup 3 >"$out/$view.log" 2>"$out/$view.err" ||
    { cat "$out/$view.err" >&2; exit 1; }
  ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p; s/^totals: *\([0-9]*\).*/\1/p' "$out/$view.out" | head -n 1)
  printf '%-8s %8.1f M instructions/frame   %s\n' "$view" "$(echo "$ir / 1000000" | bc -l)" \
    "$(grep '^view' "$out/$view.log" | cut -d' ' -f3-)"
done

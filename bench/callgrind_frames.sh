#!/bin/sh
# Instructions per frame of the real world at 1280x720 under callgrind, on single-threaded
# llvmpipe through SDL's offscreen driver: instruction counts hold still on a busy machine where
# times do not. Counts only the measured frame (render and glFinish) after the warm-up frames.
#
#   bench/callgrind_frames.sh [BIN_DIR] [VIEW...]
#
# BIN_DIR defaults to build/release/bin, the views to every named one (spawn across cave plaza
# disc beam key hedge), "hud" (the spawn with the game's HUD over it, as the game draws its
# frames) and "turn". With BEFORE=OTHER_BIN_DIR each view is counted with both
# builds, one after the other, side by side.
#
# Prints one line a view: "VIEW  N M instructions/frame" and the frame's counters. "turn" is the
# spawn seen by a camera turning in place at 1.2 rad/s for 300 frames, and then by one circling
# the player 4.4 m ahead of it (as the follow camera does), and walking straight at 4 m/s: the
# frames of the 300 that drew the whole shadow map again (counted natively: no timing in it).
set -eu
bin=${1:-build/release/bin}
[ $# -gt 0 ] && shift
views=${*:-spawn across cave plaza disc beam key hedge hud turn}
builds="$bin"
[ -n "${BEFORE:-}" ] && builds="$BEFORE $bin"
for b in $builds; do
  [ -x "$b/qarmandis-frame-cost" ] ||
    { echo "no $b/qarmandis-frame-cost: build with -DQARM_BENCH=ON" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
label() {
  [ -z "${BEFORE:-}" ] && return 0
  if [ "$1" = "$BEFORE" ]; then echo "before"; else echo "after "; fi
}
for view in $views; do
  for b in $builds; do
    tool="$b/qarmandis-frame-cost"
    if [ "$view" = turn ]; then
      for how in "in place:--turn 1.2" "circling:--turn 1.2 --focus 4.4" \
        "walking:--walk 4 --focus 4.4"; do
        n=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=4 "$tool" spawn \
          --size 320x180 --frames 300 ${how#*:} 2>"$out/turn.err" |
          sed -n 's/^shadow_full_redraws \([0-9]*\) in.*/\1/p') ||
          { cat "$out/turn.err" >&2; exit 1; }
        printf '%-8s %s %-9s %3s of 300 frames drew the whole shadow map\n' turn "$(label "$b")" \
          "${how%%:*}" "$n"
      done
      continue
    fi
    args=$view
    [ "$view" = hud ] && args="spawn --hud 1"
    LP_NUM_THREADS=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      MESA_SHADER_CACHE_DISABLE=false \
      valgrind --tool=callgrind --collect-atstart=no --toggle-collect=measured_frame \
      --toggle-collect=measured_painted_frame \
      --callgrind-out-file="$out/$view.out" "$tool" $args --warmup 3 \
      >"$out/$view.log" 2>"$out/$view.err" || { cat "$out/$view.err" >&2; exit 1; }
    ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p; s/^totals: *\([0-9]*\).*/\1/p' \
      "$out/$view.out" | head -n 1)
    printf '%-8s %s %8.1f M instructions/frame   %s\n' "$view" "$(label "$b")" \
      "$(echo "$ir / 1000000" | bc -l)" "$(grep '^view' "$out/$view.log" | cut -d' ' -f3-)"
  done
done

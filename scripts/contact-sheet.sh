#!/usr/bin/env bash
# The world's look before and after, side by side: the same shots of the real game made by two
# release builds' headless drivers (each through the player's own follow camera, from a fixed
# seed), tiled into one sheet per size: docs/contact-sheet/sheet-1280x720.png and
# sheet-2400x1080.png, "before" on the left, "after" on the right, a row a shot in the order of
# SHOTS below (docs/contact-sheet/README.md lists them).
#
#   BEFORE=/other/build/release/bin scripts/contact-sheet.sh [AFTER_BIN_DIR]
#
# AFTER_BIN_DIR defaults to build/release/bin (`make build`), BEFORE to the same (a sheet of one
# build twice). Each scene starts from a save of its own written into a fresh data folder, so
# both builds start alike; a command a build's driver lacks fails that scene's shots, and their
# cells stay grey.
set -euo pipefail
cd "$(dirname "$0")/.."
after=${1:-build/release/bin}
before=${BEFORE:-$after}
out=${OUT:-docs/contact-sheet}
sheet=${SHEET:-$after/qarmandis-sheet}
for b in "$before" "$after"; do
  [ -x "$b/qarmandis-drive" ] || { echo "contact-sheet: no $b/qarmandis-drive" >&2; exit 1; }
done
[ -x "$sheet" ] || { echo "contact-sheet: no $sheet; run make build first" >&2; exit 1; }
# SHOTS_DIR keeps the shots themselves; otherwise they go with the run.
if [ -n "${SHOTS_DIR:-}" ]; then
  work=$SHOTS_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$out"

# The rows of the sheet: the shots' names, in order.
SHOTS=(village well orbs beam_near disc_spot target_orb sky levers pedestals room_a room_b
  room_c path cave_floor key maze sparks_solve sparks_gate jump ending)

# A save of a game under way: solved puzzles, inventory, place and heading.
save() { # DIR SOLVED_JSON INVENTORY_JSON X Z YAW
  mkdir -p "$1"
  printf '{"area_name":"القرية المنسية","flags":{},"inventory":%s,"level":3,"notes":[],%s,%s,%s,%s,%s}\n' \
    "$3" "\"player_pos\":[$4,1.4,$5]" "\"player_yaw\":$6" '"playtime":600.0' \
    "\"solved\":$2" '"version":1,"xp":450' >"$1/save_game.json"
}

# One scene: the driver of build $1 at size $2 runs the commands on standard input, from the
# data folder $3. A driver that stops with an error leaves the rest of that scene's shots out.
scene() {
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$1/qarmandis-drive" --seed 7 --render "$2" \
    --data-dir "$3" >/dev/null 2>"$3.err" || sed 's/^/  /' "$3.err" >&2
}

# Every shot of one build at one size into $3.
shoot() { # BIN SIZE DIR
  local bin=$1 size=$2 d=$3
  mkdir -p "$d"
  # A new game: the village, the well, the orbs and the beam, the spot and the levers, the cave.
  # A look drag turns the camera from where it stands; each shot that turns it turns it back.
  scene "$bin" "$size" "$d/new" <<EOF
press لعبة جديدة
press تم
frames 40
screenshot $d/village.png
teleport 3.5 0 8.6 3.1416
frames 90
screenshot $d/well.png
teleport -8 0 1 1.5708
frames 60
screenshot $d/orbs.png
look 200 0
frames 30
screenshot $d/beam_near.png
look -200 0
teleport 0 0 9 3.1416
frames 60
screenshot $d/disc_spot.png
teleport 9.8 0 3 3.1416
frames 60
screenshot $d/target_orb.png
teleport -4 0 6 3.1416
frames 5
look 590 -240
frames 60
screenshot $d/sky.png
look -590 240
teleport -13 0 4.6 0
frames 5
look 748 0
frames 60
screenshot $d/levers.png
look -748 0
teleport 1.5 0 -18 3.1416
frames 60
screenshot $d/path.png
teleport -1.5 0 -27 3.1416
frames 60
screenshot $d/cave_floor.png
teleport 0 0 -48.5 3.1416
frames 90
screenshot $d/key.png
teleport 16 0 -13 3.1416
frames 60
screenshot $d/maze.png
teleport 2 0 -6.6 3.1416
frames 30
key e down
key e up
frames 10
key e down
key e up
frames 10
key e down
key e up
frames 14
screenshot $d/sparks_solve.png
teleport 0 0 6 3.1416
frames 30
key space down
key space up
frames 16
screenshot $d/jump.png
EOF
  # The three secret rooms, open after their puzzles, and the seal gate's seats.
  save "$d/rooms" '{"plates":true,"dials":true,"numbers":true}' '{}' 0 17 3.1416
  scene "$bin" "$size" "$d/rooms" <<EOF
press استكمال اللعبة
frames 30
teleport -10.5 0 -15 2.36
frames 60
screenshot $d/room_a.png
teleport 6 0 18 1.5708
frames 60
screenshot $d/room_b.png
teleport 18 0 9.8 0
frames 60
screenshot $d/room_c.png
teleport -30 0 5.2 3.1416
frames 60
screenshot $d/pedestals.png
EOF
  # The three seals placed, and the seals' gate opening to the west.
  save "$d/seals" '{}' \
    '{"seal_a":{"count":1,"name":"ختم الشمس"},"seal_b":{"count":1,"name":"ختم القمر"},"seal_c":{"count":1,"name":"ختم النجمة"}}' \
    -30 5 3.1416
  scene "$bin" "$size" "$d/seals" <<EOF
press استكمال اللعبة
frames 30
teleport -33.4 0 2.9 3.1416
frames 20
key e down
key e up
frames 10
teleport -30 0 2.9 3.1416
frames 20
key e down
key e up
frames 10
teleport -26.6 0 2.9 3.1416
frames 5
look -250 0
frames 40
key e down
key e up
frames 14
screenshot $d/sparks_gate.png
EOF
  # The ending: through the open west gate with the seals' puzzle solved.
  save "$d/ending" '{"seals":true}' '{}' -34 0 -1.5708
  scene "$bin" "$size" "$d/ending" <<EOF
press استكمال اللعبة
frames 30
walk_to -41 0
stick 0 -1
seconds 7
stick 0 0
screenshot $d/ending.png
EOF
}

for size in ${SIZES:-1280x720 2400x1080}; do
  shoot "$before" "$size" "$work/before-$size"
  shoot "$after" "$size" "$work/after-$size"
  cells=()
  for s in "${SHOTS[@]}"; do cells+=("$work/before-$size/$s.png" "$work/after-$size/$s.png"); done
  "$sheet" "$out/sheet-$size.png" 480 2 "${cells[@]}"
  echo "contact-sheet: wrote $out/sheet-$size.png"
done

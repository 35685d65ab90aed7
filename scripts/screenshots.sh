#!/usr/bin/env bash
# Remakes the README's screenshots in docs/screenshots/ with the headless driver of a release
# build (`make screenshots` builds it first): the village at the start of a new game, a stele's
# inscription read into the notebook, and the cave north of the village. Each is the real game,
# drawn at 1280x720 from a fixed seed in a data folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
drive=${DRIVE:-build/release/bin/qarmandis-drive}
out=${OUT:-docs/screenshots}
[ -x "$drive" ] || { echo "screenshots: no $drive; run make build first" >&2; exit 1; }
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# One script, one run: the shots follow the player through the start of the game.
SDL_VIDEODRIVER=offscreen "$drive" --seed 7 --render 1280x720 --data-dir "$data" <<SCRIPT
press لعبة جديدة
press تم
frames 30
screenshot $out/village.png
walk_to -4.5 13
walk_to -4.5 -2
walk_to -8 -2.5
key e down
key e up
frames 40
screenshot $out/stele.png
key escape down
key escape up
frames 5
walk_to -4.5 -2
walk_to 0 -12
walk_to 0 -20 run
walk_to 0 -40 run
frames 60
screenshot $out/cave.png
SCRIPT
echo "screenshots: wrote $out/village.png, $out/stele.png, $out/cave.png"

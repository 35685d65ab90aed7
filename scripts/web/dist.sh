#!/usr/bin/env bash
# Makes the built page ready for any static host: every file of <page> copied into <dist> with a
# brotli (.br) and a gzip (.gz) copy beside it, for a server to hand to a browser that accepts
# them. Only what changed is compressed again, files gone from the page go from <dist> too, and
# every file carries the time of the last commit (SOURCE_DATE_EPOCH when set), so one commit
# gives the same folder byte for byte. Prints what a first visit transfers.
#   scripts/web/dist.sh <page> <dist>
set -euo pipefail

die() { echo "web-dist: $*" >&2; exit 1; }
[ $# -eq 2 ] || die "usage: scripts/web/dist.sh <page folder> <dist folder>"
src=$1
out=$2
[ -f "$src/index.html" ] || die "no $src/index.html; run make web first"
command -v brotli >/dev/null 2>&1 || die "brotli is missing; run scripts/web/bootstrap.sh"
command -v gzip >/dev/null 2>&1 || die "gzip is missing; run scripts/web/bootstrap.sh"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null || echo 0)
fi

mkdir -p "$out"
mapfile -t files < <(cd "$src" && find . -type f ! -name '*.br' ! -name '*.gz' | sed 's|^\./||' | LC_ALL=C sort)

# What the page no longer has (and the compressed copies of it).
while IFS= read -r kept; do
  base=${kept%.br}
  base=${base%.gz}
  [ -f "$src/$base" ] || rm -f "$out/$kept"
done < <(cd "$out" && find . -type f | sed 's|^\./||')

plain=0 gz=0 br=0
for f in "${files[@]}"; do
  mkdir -p "$(dirname "$out/$f")"
  if ! cmp -s "$src/$f" "$out/$f" || [ ! -f "$out/$f.br" ] || [ ! -f "$out/$f.gz" ]; then
    cp "$src/$f" "$out/$f.tmp"
    brotli -q 11 -f -o "$out/$f.br" "$out/$f.tmp"
    gzip -9 -n -c "$out/$f.tmp" > "$out/$f.gz"
    mv "$out/$f.tmp" "$out/$f"
  fi
  touch -h -d "@$SOURCE_DATE_EPOCH" "$out/$f" "$out/$f.br" "$out/$f.gz"
  plain=$((plain + $(stat -c %s "$out/$f")))
  gz=$((gz + $(stat -c %s "$out/$f.gz")))
  br=$((br + $(stat -c %s "$out/$f.br")))
done

mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
echo "web-dist: $out/ holds ${#files[@]} files; a first visit transfers $(mb $plain) plain," \
     "$(mb $gz) with gzip, $(mb $br) with brotli"

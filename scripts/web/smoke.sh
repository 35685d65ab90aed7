#!/usr/bin/env bash
# Proves the web prefix: builds scripts/web/smoke/smoke.cpp against it twice, with em++ and
# pkg-config and through CMake with the prefix's web-prefix.cmake, and runs each under Node.
# usage: scripts/web/smoke.sh [PREFIX]   (without PREFIX, build-deps.sh is run to get it)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$here/common.sh"

die() { echo "web smoke: $*" >&2; exit 1; }

prefix=${1:-}
[ -n "$prefix" ] || prefix=$("$here/build-deps.sh" | tail -n 1)
[ -f "$prefix/web-prefix.cmake" ] || die "$prefix is not a web prefix (no web-prefix.cmake)"
command -v pkg-config >/dev/null 2>&1 || die "pkg-config is missing; run scripts/web/bootstrap.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/em"

modules=(sdl2 glesv2 bullet freetype2 harfbuzz fribidi openal sndfile nlohmann_json glm stb)
flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" pkg-config --cflags --libs "${modules[@]}") ||
  die "pkg-config cannot resolve the prefix's modules"
echo "web smoke: em++ with pkg-config" >&2
# shellcheck disable=SC2086  # the flags are words
em++ -std=c++20 -O2 "$here/smoke/smoke.cpp" $flags -o "$work/em/smoke.js" || die "em++ failed"
( cd "$work/em" && "${WEB_NODE[@]}" smoke.js ) || die "the em++ build failed under node"

echo "web smoke: CMake with web-prefix.cmake" >&2
emcmake cmake -S "$here/smoke" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DQARM_WEB_PREFIX="$prefix" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; die "CMake could not configure against the prefix"; }
cmake --build "$work/cmake" -j 2 >>"$work/cmake.log" 2>&1 ||
  { tail -n 40 "$work/cmake.log" >&2; die "the CMake build failed"; }
( cd "$work/cmake" && "${WEB_NODE[@]}" smoke.js ) || die "the CMake build failed under node"

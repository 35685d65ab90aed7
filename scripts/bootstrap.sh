#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and be tested: only those missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config make
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  libopenal-dev libsndfile1-dev nlohmann-json3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-hosny-amiri fonts-dejavu-core
  desktop-file-utils appstream lintian dpkg-dev fakeroot gzip
)
# --fuzz: also the compiler and the fuzzer's runtime (make fuzz).
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
# --check: also the gates' tools (make check): clang-tidy and clang-format.
if [ "${1:-}" = "--check" ]; then
  packages+=(clang-tidy clang-format)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "bootstrap: these packages are missing and apt-get is not available: ${missing[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "bootstrap: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get update -qq; then
  echo "bootstrap: apt-get update failed; cannot install ${missing[*]}" >&2
  exit 1
fi
if ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "bootstrap: apt-get install failed for: ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs what the browser build needs, only what is missing: Debian's emscripten, Node, the
# tools to fetch and unpack Debian source packages, and brotli and gzip for the page's
# precompressed copies (make web-dist). With --browser, also Debian's Chromium and
# puppeteer-core (without its own browser download) for driving the page headless.
#
# puppeteer-core goes to ${XDG_CACHE_HOME:-$HOME/.cache}/qarmandis/web-test/node_modules;
# the last lines printed with --browser are the NODE_PATH and PUPPETEER_EXECUTABLE_PATH to use.
set -euo pipefail

# The newest line that still runs on Debian's own Node 18.
PUPPETEER_CORE_VERSION=24.43.1

die() { echo "web bootstrap: $*" >&2; exit 1; }

browser=0
for arg in "$@"; do
  case "$arg" in
    --browser) browser=1 ;;
    -h|--help) echo "usage: scripts/web/bootstrap.sh [--browser]"; exit 0 ;;
    *) die "unknown argument: $arg (usage: scripts/web/bootstrap.sh [--browser])" ;;
  esac
done

packages=(
  emscripten nodejs dpkg-dev cmake make pkg-config xz-utils bzip2
  nlohmann-json3-dev libglm-dev libstb-dev
  brotli gzip python3
)
[ "$browser" -eq 1 ] && packages+=(chromium)
# Debian's npm only where no npm came with the installed Node.
[ "$browser" -eq 1 ] && ! command -v npm >/dev/null 2>&1 && packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  command -v apt-get >/dev/null 2>&1 ||
    die "these packages are missing and apt-get is not available: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    die "need root or sudo to install: ${missing[*]}"
  fi
  echo "web bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq || die "apt-get update failed; cannot install ${missing[*]}"
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    die "apt-get install failed for: ${missing[*]}"
fi

command -v emcc >/dev/null 2>&1 || die "emcc is not on PATH after installing emscripten"

if [ "$browser" -eq 1 ]; then
  command -v chromium >/dev/null 2>&1 || die "chromium is not on PATH after installing it"
  command -v npm >/dev/null 2>&1 || die "npm is not on PATH after installing it"
  web_test="${XDG_CACHE_HOME:-$HOME/.cache}/qarmandis/web-test"
  installed=$(node -p "try { require('$web_test/node_modules/puppeteer-core/package.json').version }
                       catch (e) { '' }" 2>/dev/null || true)
  if [ "$installed" != "$PUPPETEER_CORE_VERSION" ]; then
    echo "web bootstrap: installing puppeteer-core $PUPPETEER_CORE_VERSION into $web_test"
    mkdir -p "$web_test"
    [ -f "$web_test/package.json" ] ||
      echo '{ "name": "qarmandis-web-test", "private": true }' > "$web_test/package.json"
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$web_test" --no-audit --no-fund \
      --save-exact "puppeteer-core@$PUPPETEER_CORE_VERSION" >&2 ||
      die "npm install puppeteer-core@$PUPPETEER_CORE_VERSION failed"
  fi
  echo "NODE_PATH=$web_test/node_modules"
  echo "PUPPETEER_EXECUTABLE_PATH=$(command -v chromium)"
fi

#!/usr/bin/env bash
# Builds the game's libraries for the browser from Debian's source packages with emcc, into a
# prefix cached outside the build tree and keyed by the sources, the compiler and this recipe.
# A run with the same key does nothing. Progress goes to stderr; the last line of stdout is the
# prefix, so callers can write: prefix=$(scripts/web/build-deps.sh | tail -n 1)
#
# Environment: WEB_DEPS_JOBS (parallel jobs, default 2), XDG_CACHE_HOME (cache root).
set -euo pipefail

# Bump when a recipe below changes what ends up in the prefix.
RECIPE=1
JOBS=${WEB_DEPS_JOBS:-2}
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/qarmandis"

# Debian source packages in two lanes that need nothing from each other, each in build order
# (a package may use those before it in its lane). SDL's configure runs serially for minutes, so
# its lane takes the small independent ones and the other lane the rest; with two or more jobs
# the lanes build side by side with half the jobs each.
LANE_A=(libsdl2 fribidi bullet)
LANE_B=(freetype harfbuzz libogg libvorbis flac opus libsndfile)
PACKAGES=("${LANE_A[@]}" "${LANE_B[@]}")

say() { echo "web libraries: $*" >&2; }
die() { echo "build-deps: $*" >&2; exit 1; }

usage() {
  cat >&2 <<'EOF'
usage: scripts/web/build-deps.sh [--print-key]
  Builds SDL2, FreeType, HarfBuzz, FriBidi, Bullet, libsndfile (with Ogg/Vorbis, FLAC, Opus)
  for emscripten and copies the header-only nlohmann-json, glm and stb headers beside them.
  --print-key  print the cache key and the versions it is made of, then exit
EOF
}

print_key=0
for arg in "$@"; do
  case "$arg" in
    --print-key) print_key=1 ;;
    -h|--help) usage; exit 0 ;;
    *) usage; die "unknown argument: $arg" ;;
  esac
done

for tool in emcc em++ emar emcmake emconfigure emmake node cmake make apt-get apt-cache \
            dpkg-source sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 || die "'$tool' is missing; run scripts/web/bootstrap.sh first"
done
for dir in /usr/include/nlohmann /usr/include/glm /usr/include/stb; do
  [ -d "$dir" ] || die "$dir is missing; run scripts/bootstrap.sh (nlohmann-json3-dev, libglm-dev, libstb-dev)"
done

# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mkdir -p "$CACHE_ROOT"

# --- A private apt configuration that adds deb-src beside the system's deb entries -------------
APT_ROOT="$CACHE_ROOT/apt"
mkdir -p "$APT_ROOT/sources.list.d" "$APT_ROOT/state/lists/partial" "$APT_ROOT/cache/archives/partial"
APT_OPTS=(
  -o "Dir::Etc::sourcelist=$APT_ROOT/sources.list"
  -o "Dir::Etc::sourceparts=$APT_ROOT/sources.list.d"
  -o "Dir::State=$APT_ROOT/state"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$APT_ROOT/cache"
)
# As root, apt hands downloads to its _apt user, who cannot enter a home directory's cache.
[ "$(id -u)" -eq 0 ] && APT_OPTS+=(-o "APT::Sandbox::User=root")

write_apt_sources() {
  local one_line=() f
  [ -f /etc/apt/sources.list ] && one_line+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && one_line+=("$f"); done
  : > "$APT_ROOT/sources.list"
  for f in "${one_line[@]}"; do
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$APT_ROOT/sources.list"
  done
  rm -f "$APT_ROOT/sources.list.d/"*.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^(Types:[[:space:]]*)deb[[:space:]]*$/\1deb-src/I' "$f" > "$APT_ROOT/sources.list.d/$(basename "$f")"
  done
  if ! grep -qs 'deb-src' "$APT_ROOT/sources.list" "$APT_ROOT/sources.list.d/"*.sources; then
    die "the system's apt sources have no deb entries to mirror as deb-src"
  fi
}

write_apt_sources
if ! apt-get "${APT_OPTS[@]}" -qq update >"$APT_ROOT/update.log" 2>&1; then
  if compgen -G "$APT_ROOT/state/lists/*Sources*" >/dev/null; then
    say "apt update of the source lists failed (see $APT_ROOT/update.log); using the lists from the last run"
  else
    cat "$APT_ROOT/update.log" >&2
    die "cannot fetch Debian's source lists"
  fi
fi

# Newest version of a source package that the private lists know.
source_version() {
  local best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache "${APT_OPTS[@]}" showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  [ -n "$best" ] || die "Debian source package '$1' is not in the source lists"
  echo "$best"
}

declare -A VERSION
manifest="recipe $RECIPE"$'\n'"emcc $(emcc -dumpversion)"$'\n'
for p in "${PACKAGES[@]}"; do
  VERSION[$p]=$(source_version "$p")
  manifest+="$p ${VERSION[$p]}"$'\n'
done
# The header-only libraries are copied from Debian's binary packages, so their versions count too.
for p in nlohmann-json3-dev libglm-dev libstb-dev; do
  v=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null) || die "$p is not installed; run scripts/web/bootstrap.sh"
  manifest+="$p $v"$'\n'
done
KEY=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
PREFIX="$CACHE_ROOT/web-$KEY"

if [ "$print_key" -eq 1 ]; then
  printf '%s' "$manifest" >&2
  echo "$KEY"
  exit 0
fi

if [ -f "$PREFIX/web-prefix.cmake" ]; then
  say "up to date at $PREFIX"
  echo "$PREFIX"
  exit 0
fi

# --- Build into a staging folder; only a finished prefix gets the final name ------------------
exec 9>"$CACHE_ROOT/web-$KEY.lock"
flock 9
if [ -f "$PREFIX/web-prefix.cmake" ]; then   # another run finished it while this one waited
  say "up to date at $PREFIX"
  echo "$PREFIX"
  exit 0
fi
STAGE="$CACHE_ROOT/web-$KEY.partial"
SP="$STAGE/prefix"          # the staging prefix the libraries install into
mkdir -p "$STAGE/src" "$STAGE/build" "$STAGE/done" "$STAGE/log" "$SP/include" "$SP/lib/pkgconfig"
say "building into $STAGE with $JOBS jobs at most (logs in $STAGE/log)"

# Libraries built here find each other through these; the host's /usr never enters.
export EM_PKG_CONFIG_PATH="$SP/lib/pkgconfig"
export PKG_CONFIG_PATH="$SP/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$SP/lib/pkgconfig"
CFLAGS_WEB="-O2 -I$SP/include"
LDFLAGS_WEB="-L$SP/lib"

fetch_source() {   # package -> unpacked source folder on stdout
  local p=$1 v=${VERSION[$1]} dir upstream
  upstream=${v#*:}; upstream=${upstream%-*}
  dir="$STAGE/src/$p-$upstream"
  rm -rf "$dir"
  ( cd "$STAGE/src" && apt-get "${APT_OPTS[@]}" -q source "$p=$v" ) >"$STAGE/log/$p.fetch" 2>&1 ||
    { tail -n 20 "$STAGE/log/$p.fetch" >&2; die "apt-get source $p=$v failed"; }
  [ -d "$dir" ] || die "apt-get source $p=$v did not unpack into $dir"
  echo "$dir"
}

em_cmake() {   # source build-dir cmake-options...
  local src=$1 bld=$2; shift 2
  rm -rf "$bld"
  emcmake cmake -S "$src" -B "$bld" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$SP" -DCMAKE_INSTALL_LIBDIR=lib \
    -DCMAKE_PREFIX_PATH="$SP" -DCMAKE_FIND_ROOT_PATH="$SP" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$WEB_NODE_EMULATOR" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    "$@"
  cmake --build "$bld" -j "$JOBS"
  cmake --install "$bld"
}

build_libsdl2() {
  em_cmake "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  em_cmake "$1" "$2" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
}

build_harfbuzz() {
  em_cmake "$1" "$2" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF
}

em_configure() {   # source configure-options...
  local src=$1; shift
  ( cd "$src" &&
    CFLAGS="$CFLAGS_WEB" LDFLAGS="$LDFLAGS_WEB" emconfigure ./configure --host=wasm32-unknown-none \
      --prefix="$SP" --libdir="$SP/lib" --enable-static --disable-shared "$@" )
}

build_fribidi() {
  em_configure "$1" --disable-docs
  emmake make -C "$1/lib" -j "$JOBS"
  emmake make -C "$1/lib" install
  emmake make -C "$1" install-pkgconfigDATA
}

# Only the collision half of Bullet is used, so its two unity sources make the two archives.
build_bullet() {
  local src=$1/src bld=$2 lib
  rm -rf "$bld"; mkdir -p "$bld"
  for lib in LinearMath BulletCollision; do
    em++ -O2 -DNDEBUG -I"$src" -c "$src/bt${lib}All.cpp" -o "$bld/$lib.o"
  done
  for lib in LinearMath BulletCollision; do
    rm -f "$SP/lib/lib$lib.a"
    emar rcs "$SP/lib/lib$lib.a" "$bld/$lib.o"
  done
  mkdir -p "$SP/include/bullet"
  ( cd "$src" && find LinearMath BulletCollision -name '*.h' -print0 |
      xargs -0 cp --parents -t "$SP/include/bullet" )
  cp "$src/btBulletCollisionCommon.h" "$SP/include/bullet/"
  cat > "$SP/lib/pkgconfig/bullet.pc" <<EOF
prefix=$SP
libdir=\${prefix}/lib
includedir=\${prefix}/include/bullet

Name: bullet
Description: Bullet collision detection (LinearMath and BulletCollision only)
Version: ${VERSION[bullet]%%+*}
Libs: -L\${libdir} -lBulletCollision -lLinearMath
Cflags: -I\${includedir}
EOF
}

build_libogg() {
  em_cmake "$1" "$2" -DINSTALL_DOCS=OFF
}

build_libvorbis() {
  em_cmake "$1" "$2"
}

build_flac() {
  em_cmake "$1" "$2" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF \
    -DWITH_FORTIFY_SOURCE=OFF
}

# Its release tarball lacks a file its CMake build includes, so autotools it is.
build_opus() {
  em_configure "$1" --disable-doc --disable-extra-programs --disable-stack-protector \
    --disable-intrinsics --disable-rtcd
  emmake make -C "$1" -j "$JOBS"
  emmake make -C "$1" install
}

# Its Ogg codecs need Vorbis, FLAC and Opus together; MPEG stays out.
build_libsndfile() {
  em_cmake "$1" "$2" -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
    -DENABLE_PACKAGE_CONFIG=ON
  grep -q '^#define HAVE_EXTERNAL_XIPH_LIBS 1' "$2/src/config.h" ||
    die "libsndfile was configured without its Ogg codecs (see $STAGE/log/libsndfile.log)"
}

build_package() {   # package, with its source unpacked under $STAGE/src
  local p=$1 src=${SRC[$1]} start=$SECONDS rc
  say "$p ${VERSION[$p]}: building"
  # Not under `if`: that would switch off errexit inside the recipe.
  set +e
  ( set -e; "build_$p" "$src" "$STAGE/build/$p" ) >"$STAGE/log/$p.log" 2>&1
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    tail -n 30 "$STAGE/log/$p.log" >&2
    die "$p failed to build (full log: $STAGE/log/$p.log)"
  fi
  say "$p: built in $((SECONDS - start)) s"
  rm -rf "$src" "$STAGE/build/$p"
  touch "$STAGE/done/$p"
}

build_lane() {   # packages..., one after the other
  local p
  for p in "$@"; do [ -f "$STAGE/done/$p" ] || build_package "$p"; done
}

declare -A SRC
for p in "${PACKAGES[@]}"; do
  if [ -f "$STAGE/done/$p" ]; then say "$p ${VERSION[$p]}: built in an earlier run"; continue; fi
  SRC[$p]=$(fetch_source "$p")
done

if [ "$JOBS" -ge 2 ]; then
  JOBS=$((JOBS / 2))
  set +e
  ( build_lane "${LANE_A[@]}" ) & lane_a=$!
  ( build_lane "${LANE_B[@]}" ) & lane_b=$!
  wait "$lane_a"; rc_a=$?
  wait "$lane_b"; rc_b=$?
  set -e
  if [ "$rc_a" -ne 0 ] || [ "$rc_b" -ne 0 ]; then
    die "stopped; a rerun resumes after the libraries already built"
  fi
else
  build_lane "${PACKAGES[@]}"
fi

# --- Header-only libraries, taken from Debian's packages so the web build never adds /usr/include
say "copying nlohmann-json, glm and stb headers"
rm -rf "$SP/include/nlohmann" "$SP/include/glm" "$SP/include/stb"
cp -r /usr/include/nlohmann /usr/include/glm "$SP/include/"
mkdir -p "$SP/include/stb"
for h in stb_image_write.h stb_vorbis.h stb_vorbis.c; do
  [ -f "/usr/include/stb/$h" ] && cp "/usr/include/stb/$h" "$SP/include/stb/"
done
[ -f "$SP/include/stb/stb_image_write.h" ] || die "/usr/include/stb/stb_image_write.h is missing"

pc_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null | sed 's/^[0-9]*://; s/[-+~].*//'; }

write_pc() {   # name description version cflags libs
  cat > "$SP/lib/pkgconfig/$1.pc" <<EOF
prefix=$SP
includedir=\${prefix}/include

Name: $1
Description: $2
Version: $3
Cflags: $4
Libs: $5
EOF
}
# shellcheck disable=SC2016  # ${includedir} is pkg-config's, not the shell's
write_pc nlohmann_json "JSON for Modern C++ (headers)" "$(pc_version nlohmann-json3-dev)" '-I${includedir}' ''
# shellcheck disable=SC2016
write_pc glm "OpenGL Mathematics (headers)" "$(pc_version libglm-dev)" '-I${includedir}' ''
# shellcheck disable=SC2016
write_pc stb "stb single-file libraries (headers)" "$(pc_version libstb-dev)" '-I${includedir}/stb' ''
# emscripten's own GL and OpenAL, under the names the desktop build asks pkg-config for.
write_pc glesv2 "OpenGL ES 3 over WebGL 2 (emscripten)" "3.0" '' \
  '-sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3'
write_pc openal "OpenAL over Web Audio (emscripten)" "1.1" '' '-lopenal'

# Everything here is static, so a plain (non --static) pkg-config query must yield the full link.
for pc in "$SP"/lib/pkgconfig/*.pc; do
  sed -i -E -e 's/^Requires\.private:/Requires:/' -e 's/^Libs\.private:(.*)$/Libs.extra:\1/' "$pc"
  if grep -q '^Libs\.extra:' "$pc"; then
    extra=$(sed -n 's/^Libs\.extra://p' "$pc")
    sed -i -e '/^Libs\.extra:/d' -e "s|^Libs:\\(.*\\)|Libs:\\1 $extra|" "$pc"
  fi
done
# The game runs on one thread: a -pthread from a library's private flags would make it threaded.
sed -i -E '/^Libs:/s/[[:space:]]-pthread\b//g' "$SP"/lib/pkgconfig/*.pc
# Merge duplicate Requires lines that the rewrite above may have produced.
for pc in "$SP"/lib/pkgconfig/*.pc; do
  if [ "$(grep -c '^Requires:' "$pc")" -gt 1 ]; then
    req=$(sed -n 's/^Requires://p' "$pc" | tr '\n' ' ' | tr -s ' ,' ' ')
    sed -i '/^Requires:/d' "$pc"
    echo "Requires: $req" >> "$pc"
  fi
done

cat > "$SP/web-prefix.cmake" <<'EOF'
# Include this from a CMake build configured with emcmake. It points pkg-config and the find_*
# commands at this prefix only, so the desktop's pkg_check_modules lines find the web libraries:
#   sdl2 glesv2 bullet freetype2 harfbuzz fribidi openal sndfile nlohmann_json glm (and stb).
get_filename_component(QARM_WEB_PREFIX "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
list(PREPEND CMAKE_FIND_ROOT_PATH "${QARM_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${QARM_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${QARM_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(QARM_WEB_STB_INCLUDE_DIR "${QARM_WEB_PREFIX}/include/stb")
EOF
printf '%s' "$manifest" > "$SP/versions.txt"

# Point every text file at the final location, drop libtool's archives and unneeded programs.
find "$SP" -name '*.la' -delete
rm -rf "$SP/share"
grep -rlI --null -F "$SP" "$SP" | xargs -0 -r sed -i "s|$SP|$PREFIX|g"

rm -rf "$PREFIX"
mv "$SP" "$PREFIX"
rm -rf "$STAGE"
rm -f "$CACHE_ROOT/web-$KEY.lock"
say "built at $PREFIX"
echo "$PREFIX"

#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/ (page, .js, .wasm, packed assets) with Debian's
# Emscripten. Emscripten's own ports are not in Debian, so the libraries come from Debian's source packages,
# built once into build-web/deps/<package>-<Debian version>/; a later run reuses them.
#   scripts/build-web.sh          build (and install what is missing)
#   scripts/build-web.sh deps     only the libraries
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-web
DEPS=$OUT/deps
JOBS=${JOBS:-8}
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

need_pkgs() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "build-web: installing ${missing[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry; take the archive and key of the machine's own bookworm entry, so the
# mirror is whatever this machine already trusts.
ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return 0; fi
  local uri="" key=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/{u=$2} /^Suites:/{ if ($0 ~ /(^| )bookworm( |$)/) { print u; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
    key=$(awk '/^Signed-By:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1=="deb" && $3=="bookworm" {print $2; exit}' /etc/apt/sources.list)
  fi
  if [ -z "$uri" ]; then
    echo "build-web: no Debian bookworm entry in the apt sources to derive a deb-src line from" >&2
    exit 1
  fi
  echo "build-web: adding deb-src for bookworm main from the machine's own apt source" >&2
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: bookworm"
    echo "Components: main"
    [ -n "$key" ] && echo "Signed-By: $key"
  } | $SUDO tee /etc/apt/sources.list.d/kernelworks-web-src.sources >/dev/null
  $SUDO apt-get update -qq
}

# The newest version apt-get source would fetch.
source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | {
    best=""
    while read -r v; do
      if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    echo "$best"
  }
}

# Fetches and unpacks a source package into its cache folder; prints the folder. The folder's name carries the
# Debian version, so a new version builds afresh and an old one is simply left behind.
fetch_source() {
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  [ -n "$ver" ] || { echo "build-web: apt-cache knows no source package $pkg" >&2; exit 1; }
  dir=$DEPS/$pkg-${ver//:/_} # make cannot take a colon (an epoch) in a path
  if [ ! -f "$dir/.fetched" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --only-source "$pkg=$ver" >/dev/null 2>&1) || {
      echo "build-web: apt-get source $pkg=$ver failed" >&2; exit 1; }
    touch "$dir/.fetched"
  fi
  echo "$dir"
}

src_of() { find "$1" -mindepth 1 -maxdepth 1 -type d ! -name install ! -name build | head -1; }

# Every library goes into one prefix per package; the game's build reads them from there.
build_cmake_dep() {
  local pkg=$1; shift
  local dir; dir=$(fetch_source "$pkg")
  # The cache holds what these options built; other options build it again. The options name other
  # libraries of the cache by path, so they are kept relative to it: a cache copied elsewhere still counts.
  local opts="$*" built=""
  opts=${opts//"$DEPS"/@DEPS@}
  [ -f "$dir/.built" ] && built=$(cat "$dir/.built")
  [ -n "$built" ] && [ "$built" = "$opts" -o "$built" = "$*" ] && { echo "$dir"; return 0; }
  echo "build-web: building $(basename "$dir")" >&2
  rm -rf "$dir/build" "$dir/install"
  emcmake cmake -S "$(src_of "$dir")" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$dir/install" -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/build.log" 2>&1 &&
    emmake make -C "$dir/build" -j"$JOBS" install >>"$dir/build.log" 2>&1 || {
      echo "build-web: $pkg failed; see $dir/build.log" >&2; tail -20 "$dir/build.log" >&2; exit 1; }
  printf '%s' "$opts" >"$dir/.built"
  echo "$dir"
}

build_deps() {
  need_pkgs emscripten dpkg-dev cmake make binaryen
  ensure_deb_src
  mkdir -p "$DEPS"
  local zlib png ft bullet sqlite sdl ttf mixer bench
  zlib=$(build_zlib)
  png=$(build_cmake_dep libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib/install/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/install/include")
  # FreeType's own copy of zlib would clash with the one libpng links.
  ft=$(build_cmake_dep freetype -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$zlib/install/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$zlib/install/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
  bullet=$(build_cmake_dep bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF)
  sqlite=$(build_sqlite)
  sdl=$(build_cmake_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
  ttf=$(build_cmake_dep libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$sdl/install/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$ft/install/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$ft/install/include/freetype2")
  mixer=$(build_cmake_dep libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$sdl/install/lib/cmake/SDL2")
  # Google Benchmark, for the physics benchmark compiled to WebAssembly (scripts/bench-web.sh).
  bench=$(build_cmake_dep benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0)
  # nlohmann-json is headers only; a folder of its own keeps the rest of /usr/include out of the build.
  need_pkgs nlohmann-json3-dev
  local json=$DEPS/nlohmann-json
  rm -rf "$json" && mkdir -p "$json/include" && cp -r /usr/include/nlohmann "$json/include/"
  # One file the game's build reads to find every library of this cache.
  cat >"$DEPS/paths.cmake" <<EOF
set(KW_WEB_ZLIB "$zlib/install")
set(KW_WEB_PNG "$png/install")
set(KW_WEB_FREETYPE "$ft/install")
set(KW_WEB_BULLET "$bullet/install")
set(KW_WEB_SQLITE "$sqlite/install")
set(KW_WEB_SDL2 "$sdl/install")
set(KW_WEB_SDL2_TTF "$ttf/install")
set(KW_WEB_SDL2_MIXER "$mixer/install")
set(KW_WEB_JSON "$json/include")
set(KW_WEB_BENCHMARK "$bench/install")
EOF
}

# Debian's zlib source has no Windows folder, which its CMake file wants; the library is a handful of files.
build_zlib() {
  local dir; dir=$(fetch_source zlib)
  [ -f "$dir/.built" ] && { echo "$dir"; return 0; }
  echo "build-web: building $(basename "$dir")" >&2
  local src; src=$(src_of "$dir")
  rm -rf "$dir/build" "$dir/install" && mkdir -p "$dir/build" "$dir/install/lib" "$dir/install/include"
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc -O2 -c "$src/$f.c" -o "$dir/build/$f.o" 2>>"$dir/build.log"
  done
  emar rcs "$dir/install/lib/libz.a" "$dir"/build/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$dir/install/include/"
  touch "$dir/.built"
  echo "$dir"
}

# SQLite's source package builds its one-file amalgamation with tclsh; the library itself is then one file.
build_sqlite() {
  local dir; dir=$(fetch_source sqlite3)
  [ -f "$dir/.built" ] && { echo "$dir"; return 0; }
  echo "build-web: building $(basename "$dir")" >&2
  need_pkgs tcl
  local src; src=$(src_of "$dir")
  rm -rf "$dir/build" "$dir/install" && mkdir -p "$dir/build" "$dir/install/lib" "$dir/install/include"
  (cd "$dir/build" && "$src/configure" >"$dir/build.log" 2>&1 && make sqlite3.c >>"$dir/build.log" 2>&1) || {
    echo "build-web: sqlite3 amalgamation failed; see $dir/build.log" >&2; exit 1; }
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$dir/build/sqlite3.c" \
    -o "$dir/build/sqlite3.o" >>"$dir/build.log" 2>&1
  emar rcs "$dir/install/lib/libsqlite3.a" "$dir/build/sqlite3.o"
  cp "$dir/build/sqlite3.h" "$src/src/sqlite3ext.h" "$dir/install/include/" 2>/dev/null ||
    cp "$dir/build/sqlite3.h" "$dir/install/include/"
  touch "$dir/.built"
  echo "$dir"
}

# The assets as the page packs them: the clips as pictures made here (the page has no video decoder: 12
# pictures a second at half size, PNG, and the sound as raw samples), the fonts at the paths the game looks.
stage_assets() {
  need_pkgs ffmpeg fonts-wqy-microhei fonts-dejavu-core
  local stage=$OUT/stage
  rm -rf "$stage" && mkdir -p "$stage/fonts/wqy" "$stage/fonts/dejavu"
  cp -r assets "$stage/assets"
  local clip dir w h n
  for clip in "$stage"/assets/Resources/Video/*.mp4; do
    [ -e "$clip" ] || continue
    dir=${clip%.mp4}.frames
    mkdir -p "$dir"
    ffmpeg -v error -i "$clip" -vf "fps=12,scale=iw/2:ih/2" -start_number 0 "$dir/frame_%03d.png"
    if ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$clip" | grep -q .; then
      ffmpeg -v error -i "$clip" -vn -f s16le -ac 2 -ar 44100 "$dir/sound.s16"
    fi
    read -r w h < <(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$clip" | tr ',' ' ')
    n=$(find "$dir" -name 'frame_*.png' | wc -l)
    printf '{"width": %d, "height": %d, "fps": 12, "frames": %d}\n' $((w / 2)) $((h / 2)) "$n" >"$dir/clip.json"
    rm "$clip"
  done
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$stage/fonts/wqy/"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    "$stage/fonts/dejavu/"
}

build_deps
[ "${1:-}" = deps ] && exit 0
stage_assets
# Debian's Emscripten runs its JavaScript tools with Node; they need Debian's acorn, which a Node from
# another package source does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B "$OUT/cmake" -DCMAKE_BUILD_TYPE=Release -DKERNELWORKS_TESTS=OFF -DKERNELWORKS_BENCH=ON \
  -DKW_WEB_DEPS_FILE="$DEPS/paths.cmake" -DKW_WEB_STAGE="$OUT/stage" -DKERNELWORKS_ASSET_DIR=/assets >/dev/null
emmake cmake --build "$OUT/cmake" --target kernelworks_web -j"$JOBS"
mkdir -p "$OUT/site"
for f in index.html page.js kernelworks.js kernelworks.wasm kernelworks.data; do
  cp "$OUT/cmake/app/web/$f" "$OUT/site/$f"
done
echo "build-web: the page is in build-web/site/; serve it with scripts/serve-web.sh"

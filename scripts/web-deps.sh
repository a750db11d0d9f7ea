#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's own source packages,
# of the versions the desktop build links, into a cache outside the repository:
#   scripts/web-deps.sh [CACHE]     (default ~/.cache/pizzaiolo-web)
# A library already built for its version is kept; the install prefix is printed
# on the last line of stdout. Needs emscripten, dpkg-dev and debian-keyring.
set -euo pipefail

cache=${1:-${PZ_WEB_CACHE:-$HOME/.cache/pizzaiolo-web}}
jobs=$(nproc 2>/dev/null || echo 2)
prefix=$cache/prefix
mkdir -p "$cache/src" "$cache/build" "$prefix"
say() { echo "web-deps: $*" >&2; }
# Debian's emscripten finds its JavaScript tools (acorn) where Debian's node keeps
# its modules; a node from elsewhere does not look there by itself.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# apt-get source needs a deb-src entry: add one beside the deb entries when none exists.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  say "adding a deb-src entry for Debian's sources"
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  "${sudo[@]}" tee /etc/apt/sources.list.d/pizzaiolo-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 update </dev/null >&2
}

# The source package and version behind an installed binary package.
source_of() {
  dpkg-query -W -f='${source:Package}=${source:Version}' "$1"
}

# Fetches a source package (the archive's signed index checks its files) and
# unpacks it only if its .dsc carries a valid signature of a Debian developer.
unpack() {  # unpack PACKAGE=VERSION -> prints the unpacked folder
  local wanted=$1 name=${1%%=*} version=${1#*=}
  local upstream=${version#*:}
  upstream=${upstream%-*}
  local dir=$cache/src/$name-$upstream
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$dir"
    (cd "$cache/src" && apt-get -q source --download-only "$wanted" >&2)
    local dsc
    dsc=$(ls "$cache/src/${name}_${version#*:}.dsc")
    dpkg-source --require-valid-signature -x "$dsc" "$dir" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

cmake_lib() {  # cmake_lib NAME SOURCE_DIR [cmake options...]
  local name=$1 src=$2
  shift 2
  local stamp=$prefix/.built-$name-$(basename "$src")
  [ -f "$stamp" ] && return 0
  say "building $name for wasm from $(basename "$src")"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$src" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2" "$@" >&2
  cmake --build "$cache/build/$name" -j"$jobs" >&2
  cmake --install "$cache/build/$name" >&2
  touch "$stamp"
}

sdl=$(unpack "$(source_of libsdl2-dev)")
cmake_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF

ft=$(unpack "$(source_of libfreetype-dev)")
cmake_lib freetype "$ft" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON

ttf=$(unpack "$(source_of libsdl2-ttf-dev)")
cmake_lib sdl2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# SVG only (its loader is part of the library); PNG and the others are left out.
img=$(unpack "$(source_of libsdl2-image-dev)")
cmake_lib sdl2_image "$img" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# The game's sounds are synthesised: no codec is needed.
mix=$(unpack "$(source_of libsdl2-mixer-dev)")
cmake_lib sdl2_mixer "$mix" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OGG=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"

b2=$(unpack "$(source_of libbox2d-dev)")
cmake_lib box2d "$b2" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

echo "$prefix"

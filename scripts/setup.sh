#!/usr/bin/env bash
# Sets up a fresh Debian or Ubuntu machine, builds the game, then plays it or
# tests it:
#   ./scripts/setup.sh play [game options]   install what is missing, build, start the game
#   ./scripts/setup.sh test                  install, build, run the tests, then again
#                                            under AddressSanitizer and UBSan
#   ./scripts/setup.sh web [--build-only]    install, build the web page into build-web/www/
#                                            and serve it on http://127.0.0.1:8080/
set -euo pipefail

mode=${1:-}
case "$mode" in
  play | test | web) shift ;;
  *)
    echo "usage: $0 play [game options] | $0 test | $0 web [--build-only]" >&2
    exit 2
    ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(build-essential g++ cmake make gettext pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev nlohmann-json3-dev fonts-sil-andika libgtest-dev libbenchmark-dev xvfb xauth
  git libx11-dev dpkg-dev debhelper desktop-file-utils appstream xdotool)

# The web build: Debian's emscripten, and what fetches, checks and unpacks
# Debian's sources of the libraries.
web_packages=(emscripten dpkg-dev debian-keyring python3)
[ "$mode" = web ] && packages+=("${web_packages[@]}")
# Its test: Debian's Chromium, driven over the DevTools protocol from Python;
# the layout check; lintian for the package.
[ "$mode" = test ] && packages+=("${web_packages[@]}" chromium python3-websocket clang-format lintian)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Not root and no sudo: install these packages first: ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  # A machine that has just booted may be running its own package updates: wait for
  # their lock instead of failing at once.
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
  "${apt[@]}" update </dev/null
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
}

build() {  # build DIR [TARGET] [cmake options...]
  local dir=$1 target=()
  shift
  if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    target=(--target "$1")
    shift
  fi
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j"$jobs" "${target[@]}"
}

# ctest, under a virtual X display when there is none (the window tests need one).
run_tests() {  # run_tests DIR [ctest options...]
  local dir=$1
  shift
  local ctest=(ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900 "$@")
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x800x24" "${ctest[@]}"
  else
    "${ctest[@]}"
  fi
}

# The libraries for wasm into the cache (once), then the game into build-web/www/.
build_web() {  # build_web [cmake options...]
  local prefix
  prefix=$("$root/scripts/web-deps.sh" | tail -n 1)
  export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs  # Debian's emscripten needs its acorn
  emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release -DPZ_WEB_PREFIX="$prefix" "$@"
  cmake --build "$root/build-web" -j"$jobs"
}

install_missing

# The commit-msg hook of this checkout, on for whoever builds here (a copy
# without git, such as a source tarball, has nothing to turn on).
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1 &&
  [ -z "$(git -C "$root" config --get core.hooksPath || true)" ]; then
  git -C "$root" config core.hooksPath .githooks
fi

if [ "$mode" = web ]; then
  build_web -DPZ_WERROR=OFF
  [ "${1:-}" = --build-only ] && exit 0
  echo "Serving the game on http://127.0.0.1:8080/ (Ctrl-C stops)"
  exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$root/build-web/www"
fi

if [ "$mode" = play ]; then
  # The game alone (the tests take as long again to build), never stopped by a warning.
  build "$root/build" pizzaiolo -DPZ_WERROR=OFF
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
    echo "No display here: the game needs a desktop session (or try --headless --autoplay)." >&2
  fi
  exec "$root/build/pizzaiolo" "$@"
fi

# The layout first: it takes a second and says which file strays.
"$root/scripts/format.sh" --check

# Warnings are errors here, as in CI.
build "$root/build" -DPZ_WERROR=ON
run_tests "$root/build"

# Unoptimised (Debug): under the sanitizers -O2 costs far more build time than it saves in test time.
build "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DPZ_SANITIZE=ON -DPZ_BENCH=OFF -DPZ_WERROR=ON
# The clumsy child plays in real time against the wall clock; an unoptimised
# sanitised game runs slower than that, so a step takes it minutes there.
run_tests "$root/build-sanitize" -E 'ChildPlay\.'

# ThreadSanitizer over the threaded parts (raster pool, prewarm, template check,
# audio) as the suite drives them. The real-input tests go by the wall clock,
# which the sanitizer slows past their timing.
build "$root/build-tsan" -DPZ_TSAN=ON -DPZ_BENCH=OFF -DPZ_WERROR=ON
TSAN_OPTIONS="suppressions=$root/tests/support/tsan.supp history_size=4" \
  run_tests "$root/build-tsan" -E '^RealInput\.|ChildPlay\.'

# The Debian package, built with Debian's tools and played as installed.
"$root/scripts/test-install.sh" "$root/build-deb"

# The web page in headless Chromium, last: a web failure never hides the desktop results.
build_web -DPZ_WERROR=ON
/usr/bin/python3 "$root/tests/web/run.py" --www "$root/build-web/www"

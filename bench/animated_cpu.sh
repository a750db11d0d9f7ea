#!/usr/bin/env bash
# CPU of an animated screen: one core's share that the game takes over 5 s,
# 6 s after it opened the screen, with Mesa's CPU rasteriser held to one
# thread (the slowest OpenGL a player can have), on a 1280x800 virtual display.
# Usage: bench/animated_cpu.sh [BUILD_DIR] [SCREEN ...]   (needs Xvfb; run it without a display)
set -euo pipefail

build=${1:-build}
shift || true
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(MAINMENU SELECTION LEVEL0 LEVEL2 LEVEL5)
game="$build/pizzaiolo"
[ -x "$game" ] || { echo "missing $game: build first (cmake --build $build)" >&2; exit 1; }

if [ -z "${PZ_BENCH_IN_XVFB:-}" ]; then
  PZ_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "${screens[@]}"
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
source "$(dirname "$0")/screen_cpu.sh"
for screen in "${screens[@]}"; do
  rm -rf "${data:?}"/*
  printf "%-10s %5.1f %% of a core (target < 15)\n" "$screen" "$(screen_cpu "$game" "$data" "$screen" 6)"
done

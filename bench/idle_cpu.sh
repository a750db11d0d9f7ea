#!/usr/bin/env bash
# Idle CPU of every step: each step opened in a window and left untouched; the
# share of one core the game takes over SPAN seconds (default 10) once it has
# stood 30 s without input. Mesa's CPU rasteriser held to one thread, on a
# 1280x800 virtual display.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SPAN]   (needs Xvfb; run it without a display)
set -euo pipefail

build=${1:-build}
span=${2:-10}
game="$build/pizzaiolo"
[ -x "$game" ] || { echo "missing $game: build first (cmake --build $build)" >&2; exit 1; }

if [ -z "${PZ_BENCH_IN_XVFB:-}" ]; then
  PZ_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$span"
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
source "$(dirname "$0")/screen_cpu.sh"
for screen in LEVEL0 LEVEL1 LEVEL2 LEVEL3 LEVEL4 LEVEL5; do
  rm -rf "${data:?}"/*
  printf "%-7s %5.2f %% of a core after 30 s untouched (target < 1)\n" "$screen" \
    "$(screen_cpu "$game" "$data" "$screen" 30 "$span")"
done

#!/usr/bin/env bash
# Idle CPU of every step: each step opened in a window and left untouched; the
# share of one core the game takes over SPAN seconds (default 10) once it has
# stood 30 s without input. Mesa's CPU rasteriser held to one thread, on a
# 1280x800 virtual display.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SPAN]   (needs Xvfb; run it without a display)
set -euo pipefail
source "$(dirname "$0")/screen_cpu.sh"

build=${1:-build}
span=${2:-10}
game=$(bench_game "$build")
in_xvfb "$0" "$build" "$span"
each_screen_cpu "$game" 30 "$span" "%-7s %5.2f %% of a core after 30 s untouched (target < 1)\n" \
  LEVEL0 LEVEL1 LEVEL2 LEVEL3 LEVEL4 LEVEL5

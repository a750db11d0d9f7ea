#!/usr/bin/env bash
# CPU of an animated screen: one core's share that the game takes over 5 s,
# 6 s after it opened the screen, with Mesa's CPU rasteriser held to one
# thread (the slowest OpenGL a player can have), on a 1280x800 virtual display.
# Usage: bench/animated_cpu.sh [BUILD_DIR] [SCREEN ...]   (needs Xvfb; run it without a display)
set -euo pipefail
source "$(dirname "$0")/screen_cpu.sh"

build=${1:-build}
shift || true
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(MAINMENU SELECTION LEVEL0 LEVEL2 LEVEL5)
game=$(bench_game "$build")
in_xvfb "$0" "$build" "${screens[@]}"
each_screen_cpu "$game" 6 5 "%-10s %5.1f %% of a core (target < 15)\n" "${screens[@]}"

#!/usr/bin/env bash
# The pizza step's memory peak, quickly: the game in a 1024x768 window, launched
# on the pizza step, plays it into the oven and bakes (the playthrough's peak),
# then prints its VmHWM beside the floor: the empty window drawing the pictures
# on show at that moment, at the sizes the game draws them (same window size).
# Usage: bench/oven_peak.sh [BUILD_DIR] [RUNS]   (needs Xvfb; run it without a display)
set -euo pipefail
build=${1:-build}
runs=${2:-3}
game="$build/pizzaiolo"
empty="$build/pz_startup_empty_window"
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${PZ_BENCH_IN_XVFB:-}" ]; then
  PZ_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
script="$data/oven.txt"
{
  cat "$here/../tests/scenarios/level5_assembled.inc"
  printf 'wait 1\ntap nextovenButton\ntap offButton\nwait 6\nquit\n'
} >"$script"
sed -i 's/^goto LEVEL5$//' "$script"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
game_kb=() floor_kb=()
oven_art=${PZ_OVEN_ART:-1792x768,720x620,720x620,640x520,500x500,448x448,448x448,448x448,1024x768}
for ((i = 0; i < runs; i++)); do
  "$game" --windowed --launch LEVEL5 --data-dir "$data" --script "$script" >/dev/null 2>&1 &
  pid=$!
  kb=0
  while kill -0 "$pid" 2>/dev/null; do
    k=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$k" ] && ((k > kb)) && kb=$k
    sleep 0.2
  done
  wait "$pid" 2>/dev/null || true
  game_kb+=("$kb")
  floor_kb+=("$("$empty" --windowed --pictures "$oven_art" --open 2 | awk '/^peak-rss-kb-open/ {print $2}')")
done
g=$(printf '%s\n' "${game_kb[@]}" | median)
f=$(printf '%s\n' "${floor_kb[@]}" | median)
awk -v g="$g" -v f="$f" -v n="$runs" -v all="${game_kb[*]}" 'BEGIN {
  printf "pizza step into the oven (median of %d): game %.1f MB, floor %.1f MB, over it %.1f MB (target <= 10)\n", n, g/1024, f/1024, (g-f)/1024
  printf "  game runs (kB): %s\n", all
}'

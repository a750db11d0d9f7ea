#!/usr/bin/env bash
# The pizza step's memory peak, quickly: the game in a 1024x768 window, launched
# on the pizza step, plays it to its end: into the oven, baked, eaten, the level
# complete (where the playthrough peaks),
# then prints its VmHWM beside the floor: the empty window holding the textures
# the game held when its peak last rose, at their sizes (the game writes them
# down: --bench-peak-art), in the same window size, right after each run.
# Usage: bench/oven_peak.sh [BUILD_DIR] [RUNS]   (needs Xvfb; run it without a display)
set -euo pipefail
build=${1:-build}
runs=${2:-5}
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
# The step's own play from the oven on: baked, eaten, the level complete.
{
  cat "$here/../tests/scenarios/level5_assembled.inc"
  sed -n '/^# Into the oven/,/^tap nextButton/p' "$here/../assets/scenarios/level5_steps.txt" | sed '$d'
  printf 'quit\n'
} >"$script"
sed -i 's/^goto LEVEL5$//' "$script"
grep -q '^tap bitebtn' "$script" || { echo "no meal found in the step's play-through" >&2; exit 1; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
game_kb=() floor_kb=()
for ((i = 0; i < runs; i++)); do
  rm -f "$data/peak-art.txt"
  "$game" --windowed --launch LEVEL5 --data-dir "$data" --script "$script" --bench-peak-art "$data/peak-art.txt" >/dev/null 2>&1 &
  pid=$!
  kb=0
  while kill -0 "$pid" 2>/dev/null; do
    k=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$k" ] && ((k > kb)) && kb=$k
    sleep 0.2
  done
  wait "$pid" 2>/dev/null || true
  game_kb+=("$kb")
  art=$(awk '/^peak-art / {print $2}' "$data/peak-art.txt" 2>/dev/null)
  [ -n "$art" ] || { echo "the game wrote no peak art" >&2; exit 1; }
  floor_kb+=("$("$empty" --windowed --pictures "$art" --open 2 | awk '/^peak-rss-kb-open/ {print $2}')")
done
g=$(printf '%s\n' "${game_kb[@]}" | median)
f=$(printf '%s\n' "${floor_kb[@]}" | median)
awk -v g="$g" -v f="$f" -v n="$runs" -v all="${game_kb[*]}" -v floors="${floor_kb[*]}" 'BEGIN {
  printf "pizza step, oven to level complete (median of %d): game %.1f MB, floor %.1f MB, over it %.1f MB (target <= 10)\n", n, g/1024, f/1024, (g-f)/1024
  printf "  game runs (kB): %s\n  floor runs (kB): %s\n", all, floors
}'

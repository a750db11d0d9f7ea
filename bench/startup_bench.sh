#!/usr/bin/env bash
# Start-up and idle cost of the game next to an empty SDL2 window, in one run
# on one virtual X display:
#   - time from exec to the first presented frame (median of N runs)
#   - peak resident memory at that frame, and over the whole playthrough
#   - CPU use of a still screen over 20 seconds
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]   (needs Xvfb; run it without a display)
set -euo pipefail

build=${1:-build}
runs=${2:-9}
game="$build/pizzaiolo"
empty="$build/pz_startup_empty_window"
for b in "$game" "$empty"; do
  [ -x "$b" ] || { echo "missing $b: build first (cmake --build $build)" >&2; exit 1; }
done

if [ -z "${PZ_BENCH_IN_XVFB:-}" ]; then
  PZ_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy

# Prints "ms kb" for one start of a program that reports its first frame.
measure() {
  local t0 out ns kb
  t0=$(date +%s%N)
  out=$("$@" 2>/dev/null)
  ns=$(awk '/^first-frame-unix-ns/ {print $2}' <<<"$out")
  kb=$(awk '/^peak-rss-kb/ {print $2}' <<<"$out")
  echo "$(( (ns - t0) / 1000 )) $kb"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

game_us=() empty_us=() gl_us=() game_kb=() empty_kb=() sprite_kb=()
"$game" --bench-first-frame --data-dir "$data" >/dev/null 2>&1  # warm the file cache
"$empty" >/dev/null
for ((i = 0; i < runs; i++)); do
  read -r us kb < <(measure "$empty")
  empty_us+=("$us") empty_kb+=("$kb")
  read -r us kb < <(measure "$game" --bench-first-frame --data-dir "$data")
  game_us+=("$us") game_kb+=("$kb")
  read -r us kb < <(measure "$empty" --sprite)
  sprite_kb+=("$kb")
  read -r us kb < <(measure "$empty" --opengl)
  gl_us+=("$us")
done

g_ms=$(printf '%s\n' "${game_us[@]}" | median)
e_ms=$(printf '%s\n' "${empty_us[@]}" | median)
gl_ms=$(printf '%s\n' "${gl_us[@]}" | median)
g_kb=$(printf '%s\n' "${game_kb[@]}" | median)
e_kb=$(printf '%s\n' "${empty_kb[@]}" | median)
s_kb=$(printf '%s\n' "${sprite_kb[@]}" | median)

# Peak memory while playing: the built-in playthrough in a window, the whole
# game in real time (about five minutes): the loading screen, the title, the
# story, and all six steps chosen on the map. The screen on show is read from
# the trace at every sample, so the peak of each screen is known as well.
trace="$data/trace.jsonl"
"$game" --windowed --autoplay --data-dir "$data" --trace "$trace" --bench-peak-art "$data/peak-art.txt" >/dev/null 2>&1 &
pid=$!
screen=start
declare -A screen_kb=()
screen_order=()
# The game ends back on the map after the last step: its seventh visit there.
while kill -0 "$pid" 2>/dev/null; do
  if [ -s "$trace" ]; then
    last=$(grep -o '"scene":"[A-Z0-9]*"' "$trace" | tail -1 | cut -d'"' -f4)
    [ -n "$last" ] && screen=$last
    [ "$(grep -c '"scene":"SELECTION"' "$trace")" -ge 7 ] && break
  fi
  kb=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ -z "${screen_kb[$screen]:-}" ] && screen_order+=("$screen") && screen_kb[$screen]=0
  ((kb > screen_kb[$screen])) && screen_kb[$screen]=$kb
  sleep 0.25
done
p_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
kill "$pid"
wait "$pid" 2>/dev/null || true
# The floor under the playthrough's peak: the same window holding only the
# textures the game held when its peak last rose, at their sizes (the game
# writes them down: --bench-peak-art), its static layer among them, kept open
# for two seconds as the game plays: the rasteriser's working memory for
# drawing such pictures grows over the first frames.
peak_art=$(awk '/^peak-art / {print $2}' "$data/peak-art.txt" 2>/dev/null)
[ -n "$peak_art" ] || { echo "the game wrote no peak art" >&2; exit 1; }
art_kb=()
for ((i = 0; i < 3; i++)); do
  art_kb+=("$("$empty" --windowed --pictures "$peak_art" --open 2 | awk '/^peak-rss-kb-open/ {print $2}')")
done
a_kb=$(printf '%s\n' "${art_kb[@]}" | median)
n_art=$(tr ',' '\n' <<<"$peak_art" | wc -l)
art_mb=$(tr ',' '\n' <<<"$peak_art" | awk -Fx '{b += $1 * $2 * 4} END {printf "%.1f", b / 1048576}')

rm -rf "${data:?}"/*
per_screen=""
for sc in "${screen_order[@]}"; do
  per_screen+=$(awk -v n="$sc" -v k="${screen_kb[$sc]}" 'BEGIN { printf " %s %.1f", n, k / 1024 }')
done

# CPU of a still screen: the promotion page, where nothing moves, over 20 s
# (the kernel counts CPU in hundredths of a second: over 5 s a step is 0.2 %).
source "$(dirname "$0")/screen_cpu.sh"
still=$(screen_cpu "$game" "$data" moreApps 3 20)

awk -v g="$g_ms" -v e="$e_ms" -v gk="$g_kb" -v ek="$e_kb" -v sk="$s_kb" -v pk="$p_kb" -v still="$still" -v gl="$gl_ms" -v ak="$a_kb" -v na="$n_art" -v am="$art_mb" -v per="$per_screen" -v n="$runs" 'BEGIN {
  printf "first frame (median of %d): game %.1f ms, empty window %.1f ms, difference %.1f ms (target <= 50)\n", n, g/1000, e/1000, (g-e)/1000
  printf "  the empty window made for OpenGL from the start, as the game makes its own: %.1f ms\n", gl/1000
  printf "peak memory at the first frame: game %.1f MB, empty window %.1f MB, difference %.1f MB\n", gk/1024, ek/1024, (gk-ek)/1024
  printf "peak memory over the whole playthrough: game %.1f MB, difference %.1f MB (target <= 30)\n", pk/1024, (pk-ek)/1024
  printf "  peak resident on each screen (MB):%s\n", per
  printf "  beside the same window drawing one sprite (%.1f MB, what any picture costs llvmpipe): %.1f MB\n", sk/1024, (pk-sk)/1024
  printf "  the same window holding only the %d textures held at that peak (%.1f MB of pixels): %.1f MB, the game %.1f MB over it (target <= 10)\n", na, am, ak/1024, (pk-ak)/1024
  printf "still screen CPU over 20 s: %.2f %% of a core (target < 1)\n", still
}'

# Sourced by the bench scripts that measure the CPU the game takes on a screen.

# bench_game BUILD_DIR: the game binary in BUILD_DIR; stops the bench when it is missing.
bench_game() {
  local game="$1/pizzaiolo"
  [ -x "$game" ] || { echo "missing $game: build first (cmake --build $1)" >&2; exit 1; }
  echo "$game"
}

# in_xvfb SCRIPT ARGS...: runs SCRIPT again with ARGS on a 1280x800 virtual
# display of its own, unless it already is on one.
in_xvfb() {
  [ -n "${PZ_BENCH_IN_XVFB:-}" ] && return 0
  PZ_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
}

# screen_cpu GAME DATA_DIR SCREEN SETTLE [SECONDS]: opens SCREEN in a window,
# waits SETTLE seconds, then prints the share of one core (in percent) the
# game took over the next SECONDS (default 5) seconds.
screen_cpu() {
  local game=$1 data=$2 screen=$3 settle=$4 span=${5:-5} pid c0 c1
  "$game" --windowed --launch "$screen" --data-dir "$data" >/dev/null 2>&1 &
  pid=$!
  sleep "$settle"
  c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$span"
  c1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v span="$span" 'BEGIN { printf "%.2f\n", 100 * c / hz / span }'
}

# each_screen_cpu GAME SETTLE SECONDS FORMAT SCREEN...: screen_cpu for each
# SCREEN on a fresh data folder, with Mesa's CPU rasteriser held to one thread
# (the slowest OpenGL a player can have); one line a screen, printf FORMAT of
# the screen's name and its share.
each_screen_cpu() {
  local game=$1 settle=$2 span=$3 format=$4 screen
  shift 4
  bench_data=$(mktemp -d)
  trap 'rm -rf "$bench_data"' EXIT
  export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
  for screen in "$@"; do
    rm -rf "${bench_data:?}"/*
    # shellcheck disable=SC2059  # the format is the caller's
    printf "$format" "$screen" "$(screen_cpu "$game" "$bench_data" "$screen" "$settle" "$span")"
  done
}

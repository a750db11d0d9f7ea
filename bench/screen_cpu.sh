# Sourced by the bench scripts. screen_cpu GAME DATA_DIR SCREEN SETTLE [SECONDS]:
# opens SCREEN in a window, waits SETTLE seconds, then prints the share of one
# core (in percent) the game took over the next SECONDS (default 5) seconds.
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

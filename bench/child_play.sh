#!/bin/sh
# The clumsy child of the suite (tests/app/child_play_test.cpp) against the
# game's own play, step by step, in the same window (1366x768 unless
# PZ_CHILD_SIZE says otherwise): ten seeds a step, the median of the child's
# seconds over the seconds of the step's scenario. Seconds are game seconds
# from the trace, from the step's first frame to the map; a run the child
# cannot finish counts as slower than every other.
#
#   bench/child_play.sh [BUILD_DIR] [SEEDS]
#
# Steps run side by side, PZ_CHILD_JOBS children a step at a time (5).
set -eu
build=${1:-build}
seeds=${2:-10}
jobs=${PZ_CHILD_JOBS:-5}
tests="$build/pz_tests"
[ -x "$tests" ] || { echo "no $tests: build the suite first" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for step in LEVEL0 LEVEL1 LEVEL2 LEVEL3 LEVEL4 LEVEL5; do
  PZ_CHILD_ALL=1 PZ_CHILD_SEEDS=$seeds PZ_CHILD_JOBS=$jobs PZ_CHILD_AUTOPLAY=1 PZ_CHILD_REPORT="$out/$step.txt" \
    "$tests" --gtest_filter="EveryStep/ChildPlay.*/*$step" >"$out/$step.log" 2>&1 &
done
wait

echo "window ${PZ_CHILD_SIZE:-1366x768}, $seeds seeds a step"
printf '%-8s %-9s %9s %9s %7s\n' step finished child_s autoplay ratio
for step in LEVEL0 LEVEL1 LEVEL2 LEVEL3 LEVEL4 LEVEL5; do
  # Lines: step seed child_seconds autoplay_seconds (-1: not finished).
  sort -k3,3g "$out/$step.txt" 2>/dev/null | awk -v step="$step" '
    { t[NR] = $3; auto = $4; if ($3 >= 0) done++; else late++ }
    END {
      n = NR
      if (n == 0) { printf "%-8s no runs (see the test output)\n", step; exit }
      # unfinished runs sort first with -1: move them past the end
      k = 0
      for (i = 1; i <= n; i++) if (t[i] >= 0) s[++k] = t[i]
      for (i = 1; i <= late; i++) s[++k] = 1e9
      m = (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
      if (m >= 1e9) printf "%-8s %4d/%-4d %9s %9.1f %7s\n", step, done, n, "-", auto, "-"
      else printf "%-8s %4d/%-4d %9.1f %9.1f %6.1fx\n", step, done, n, m, auto, (auto > 0 ? m / auto : 0)
    }'
done

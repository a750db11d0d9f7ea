#!/bin/sh
# Formats the C++ sources as .clang-format says; with --check, names the files
# that do not follow it (scripts/format.sh mends them) and fails.
set -eu
cd "$(dirname "$0")/.."
# New files too, before they are added: a check that skipped them let one land unformatted.
sources() { git ls-files "$@" --cached --others --exclude-standard '*.cpp' '*.h'; }
if [ "${1:-}" = --check ]; then
  bad=$(sources | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "  $f"
  done)
  [ -z "$bad" ] && exit 0
  printf 'Not laid out as .clang-format says (run scripts/format.sh):\n%s\n' "$bad" >&2
  exit 1
fi
sources -z | xargs -0 clang-format -i

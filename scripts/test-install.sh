#!/usr/bin/env bash
# Builds the Debian package from the project's files with Debian's own tools,
# checks what it puts on a desktop, and plays the installed game through the
# autoplay: first extracted under a throwaway root and started from another
# folder (so the binary must find its assets from its own place), then, when
# run as root, installed for real with apt-get and removed again.
#   ./scripts/test-install.sh [OUT]     (default OUT: build-deb/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build-deb}
jobs=$(nproc 2>/dev/null || echo 2)

rm -rf "$out"
mkdir -p "$out/src"
# The tracked files and the new ones not ignored, as they are now (a file
# deleted but not yet committed is left out): what a clone of this tree holds.
(cd "$root" && git ls-files -z -c -o --exclude-standard | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | xargs -0 cp --parents -t "$out/src")
# The source package first, from the clean copy, so lintian checks it too.
(cd "$out" && dpkg-source -b src >"$out/source.log" 2>&1) || {
  cat "$out/source.log" >&2
  echo "test-install: the source package did not build" >&2
  exit 1
}
(cd "$out/src" && dpkg-buildpackage -us -uc -b -j"$jobs" >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log" >&2
  echo "test-install: the package did not build (log: $out/build.log)" >&2
  exit 1
}
deb=$(ls "$out"/pizzaiolo_*.deb)
echo "test-install: built $(basename "$deb")"

fail() {
  echo "test-install: $*" >&2
  exit 1
}

# Debian's own checks of the source and the binary package: no error and no
# warning (debian/*lintian-overrides say why for what is meant).
lintian --fail-on error,warning "$out"/pizzaiolo_*.dsc "$out"/pizzaiolo_*.changes >"$out/lintian.log" 2>&1 || {
  cat "$out/lintian.log" >&2
  fail "lintian found errors or warnings (log: $out/lintian.log)"
}
echo "test-install: lintian is clean"

dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out"/root/usr/share/applications/*.desktop || fail "the .desktop file is not valid"
appstreamcli validate --no-net "$out"/root/usr/share/metainfo/*.metainfo.xml || fail "the metainfo is not valid"
for size in 48 64 128 256 512; do
  [ -s "$out/root/usr/share/icons/hicolor/${size}x${size}/apps/org.pizzaiolo.Pizzaiolo.png" ] || fail "no ${size}px icon"
done
[ -s "$out/root/usr/share/icons/hicolor/scalable/apps/org.pizzaiolo.Pizzaiolo.svg" ] || fail "no scalable icon"
[ -s "$out/root/usr/share/man/man6/pizzaiolo.6.gz" ] || fail "no man page"

# Plays the whole game headless; the last step's unlock key is written at the end.
play() {  # play BINARY NAME
  local data="$out/data-$2" trace="$out/trace-$2.jsonl"
  (cd / && env -u PIZZAIOLO_ASSETS "$1" --headless --autoplay --data-dir "$data" --trace "$trace" >"$out/play-$2.log" 2>&1) ||
    fail "$2: the autoplay failed (log: $out/play-$2.log)"
  grep -q '"key":"final"' "$trace" || fail "$2: the autoplay did not reach the last step's key"
  echo "test-install: $2: played to the end"
}

play "$out/root/usr/games/pizzaiolo" extracted

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
  was_installed=$(dpkg-query -W -f='${Status}' pizzaiolo 2>/dev/null | grep -c "install ok installed" || true)
  "${apt[@]}" install -y --no-install-recommends "$deb" >"$out/apt.log" 2>&1 || fail "apt-get install failed (log: $out/apt.log)"
  play /usr/games/pizzaiolo installed
  [ "$was_installed" -gt 0 ] || "${apt[@]}" remove -y pizzaiolo >>"$out/apt.log" 2>&1
fi

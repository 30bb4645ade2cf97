#!/usr/bin/env bash
# Checks an installed symulacje: every file where it belongs, the worked
# gielda game played through the installed command, and (with --window) the
# installed window device found by the installed programs.
#   scripts/check-installation.sh ROOT PREFIX [--window]
#   scripts/check-installation.sh --install BUILD [--window]
# ROOT is / for a real installation, else where it was unpacked (DESTDIR).
# With --install, the build is installed first with cmake --install under
# the prefix /opt/symulacje into a temporary DESTDIR, removed afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --install ]; then
  build=${2:?build directory}
  temporary=$(mktemp -d)
  trap 'rm -rf "$temporary"' EXIT
  DESTDIR=$temporary cmake --install "$build" --prefix /opt/symulacje >/dev/null
  set -- "$temporary" /opt/symulacje "${3:-}"
fi
root=${1:?root}
prefix=${2:?prefix}
window=${3:-}
base=${root%/}${prefix}
status=0
fail() {
  echo "check-installation: $*" >&2
  status=1
}

# The programs of the build's list, and the menu.
mapfile -t programs < <(cmake -P "$top/cmake/programs.cmake" | cut -d' ' -f1)
executables=(bin/symulacje libexec/symulacje/symulacje-menu)
for p in "${programs[@]}"; do executables+=("libexec/symulacje/$p"); done
files=(libexec/symulacje/libsymulacje_png.so share/man/man1/symulacje.1.gz
  share/bash-completion/completions/symulacje
  share/doc/symulacje/README.md share/doc/symulacje/copyright share/doc/symulacje/changelog.gz)
# Every document the installed README links to is installed beside it.
while read -r link; do files+=("share/doc/symulacje/$link"); done \
  < <(grep -o '](docs/[^)#]*' "$base/share/doc/symulacje/README.md" 2>/dev/null | sed 's/^](//' | sort -u)
if [ "$window" = --window ]; then
  files+=(libexec/symulacje/libsymulacje_window.so share/applications/symulacje.desktop
    share/icons/hicolor/scalable/apps/symulacje.svg)
fi
for f in "${executables[@]}"; do [ -x "$base/$f" ] || fail "no executable $base/$f"; done
for f in "${files[@]}"; do [ -f "$base/$f" ] || fail "no file $base/$f"; done
gzip -t "$base/share/man/man1/symulacje.1.gz" || fail "the man page is not a whole gzip file"
[ $status -eq 0 ] || exit $status
listed=$("$base/bin/symulacje" --list) || fail "symulacje --list ended with status $?"
[ "$listed" = "$(printf '%s\n' "${programs[@]}")" ] || fail "symulacje --list names other programs: $listed"
[ $status -eq 0 ] || exit $status

verdict="Niestety grajac na gieldzie straciles 156.32 zlotych."
out=$(printf 'A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n' | env -u SYMULACJE_SNAPSHOTS "$base/bin/symulacje" gielda) ||
  fail "symulacje gielda ended with status $?"
[[ $out == *"$verdict" ]] || fail "symulacje gielda did not end with the verdict: ${out: -200}"

# A graphics snapshot needs the PNG module: the installed program found it.
snapshots=$(mktemp -d)
printf '2\n4\n30\n50\n40\n50\n\n' | SYMULACJE_SNAPSHOTS=$snapshots "$base/bin/symulacje" harmonogram >/dev/null ||
  fail "symulacje harmonogram with snapshots ended with status $?"
[ -s "$snapshots/002.png" ] || fail "no graphics snapshot from the installed harmonogram"
rm -rf "$snapshots"

if [ "$window" = --window ]; then
  # Without a display only the window module itself can say so: the
  # installed program found it.
  set +e
  message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SYMULACJE_SNAPSHOTS SYMULACJE_DEVICE=window \
    "$base/bin/symulacje" stopnie </dev/null 2>&1 >/dev/null)
  code=$?
  set -e
  [ $code -eq 2 ] && [[ $message == *"no X11 or Wayland display"* ]] ||
    fail "the installed window device was not found (status $code): $message"
fi
exit $status

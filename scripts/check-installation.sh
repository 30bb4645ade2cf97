#!/usr/bin/env bash
# Checks an installed symulacje: every file where it belongs and nothing
# that belongs elsewhere, the worked gielda game played through the
# installed command, and (with --window) the installed window device found
# by the installed programs.
#   scripts/check-installation.sh ROOT PREFIX [--window] [--debian]
#   scripts/check-installation.sh --install BUILD [--window]
# ROOT is / for a real installation, else where it was unpacked (DESTDIR);
# --debian, for the Debian packages' files in place of a plain
# installation's. With --install, the build is installed first with
# cmake --install --strip under the prefix /opt/symulacje into a temporary
# DESTDIR, removed afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --install ]; then
  build=${2:?build directory}
  temporary=$(mktemp -d)
  trap 'rm -rf "$temporary"' EXIT
  DESTDIR=$temporary cmake --install "$build" --prefix /opt/symulacje --strip >/dev/null
  set -- "$temporary" /opt/symulacje "${3:-}" --stripped
fi
root=${1:?root}
prefix=${2:?prefix}
shift 2
window="" debian="" stripped=""
for option in "$@"; do
  case $option in
    --window) window=$option ;;
    --debian) debian=$option ;;
    --stripped) stripped=$option ;;
    "") ;;
    *) echo "check-installation: unknown option $option" >&2; exit 2 ;;
  esac
done
base=${root%/}${prefix}
doc=$base/share/doc/symulacje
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
  share/bash-completion/completions/symulacje)
# The Debian packages' own files, and a plain installation's in their place.
debian_files=(share/doc/symulacje/README.md.gz share/doc/symulacje/copyright share/doc/symulacje/changelog.gz
  share/lintian/overrides/symulacje)
plain_files=(share/doc/symulacje/README.md share/doc/symulacje/LICENSE share/doc/symulacje/Terminus-Font.txt)
if [ "$window" = --window ]; then
  files+=(libexec/symulacje/libsymulacje_window.so share/applications/symulacje.desktop
    share/icons/hicolor/scalable/apps/symulacje.svg)
  debian_files+=(share/lintian/overrides/symulacje-window share/doc/symulacje-window)
fi
if [ -n "$debian" ]; then
  files+=("${debian_files[@]}")
  absent=("${plain_files[@]}")
else
  files+=("${plain_files[@]}")
  absent=("${debian_files[@]}" share/lintian)
fi
# The README's pages for users (the packaging's list) are beside it, the
# developers' are not.
user_pages=" $(sed -n 's/^set(SYMULACJE_USER_PAGES \(.*\))$/\1/p' "$top/packaging/CMakeLists.txt") "
[ "$user_pages" != "  " ] || fail "no list of the pages for users in packaging/CMakeLists.txt"
while read -r link; do
  case $user_pages in
    *" $link "*) files+=("share/doc/symulacje/$link") ;;
    *) absent+=("share/doc/symulacje/$link") ;;
  esac
done < <(grep -o '](\(docs/\|CONTRIBUTING\)[^)#]*' "$top/README.md" | sed 's/^](//' | sort -u)
for f in "${executables[@]}"; do [ -x "$base/$f" ] || fail "no executable $base/$f"; done
for f in "${files[@]}"; do [ -e "$base/$f" ] || fail "no file $base/$f"; done
for f in "${absent[@]}"; do [ ! -e "$base/$f" ] && [ ! -L "$base/$f" ] || fail "$base/$f does not belong here"; done
gzip -t "$base/share/man/man1/symulacje.1.gz" || fail "the man page is not a whole gzip file"
if [ -n "$debian" ]; then
  # The users' README as it stands, and a copyright file for what is in the
  # source tree, saying where that is.
  gzip -dc "$doc/README.md.gz" | cmp -s - "$top/README.md" || fail "$doc/README.md.gz is not the README"
  grep -q '^Source: .' "$doc/copyright" || fail "$doc/copyright has no Source"
  while read -r pattern; do
    [ "$pattern" = "*" ] || [ -e "$top/$pattern" ] || fail "$doc/copyright names $pattern, which the source tree lacks"
  done < <(sed -n 's/^Files: //p' "$doc/copyright" | tr ' ' '\n')
fi
if [ -n "$stripped" ]; then
  for f in "${executables[@]}" libexec/symulacje/libsymulacje_png.so; do
    file -b "$base/$f" | grep -q ', stripped' || fail "$base/$f is not stripped"
  done
fi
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

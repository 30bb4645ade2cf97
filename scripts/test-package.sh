#!/usr/bin/env bash
# Makes the Debian packages from a build (cpack -G DEB), checks them with
# lintian -I --pedantic (any tag fails that is not overridden, with its
# reason, in packaging/debian), installs them, plays the worked gielda game
# with the installed symulacje and removes them again.
#   scripts/test-package.sh [BUILD]     (default: build)
# As root, and when no symulacje is installed already, the packages are
# installed for real with dpkg -i and removed with dpkg -r; otherwise they
# are unpacked with dpkg -x into a temporary root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
check="$top/scripts/check-installation.sh"

rm -f "$build"/symulacje*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
mapfile -t debs < <(ls "$build"/symulacje_*.deb "$build"/symulacje-window_*.deb 2>/dev/null)
window=""
[[ ${debs[*]} == *symulacje-window_* ]] && window=--window
echo "packages: ${debs[*]##*/}"
for deb in "${debs[@]}"; do
  dpkg-deb --field "$deb" Package Depends Recommends | sed 's/^/  /'
  echo
done

# Every tag fails, down to the pedantic ones, but those overridden; the
# overrides are shown with their reasons, and each must have one.
for overrides in "$top"/packaging/debian/*.lintian-overrides; do
  awk -v file="$overrides" '/^#/ {reason = 1; next} NF == 0 {reason = 0; next}
    !reason {print "test-package: an override without its reason in " file ": " $0; bad = 1}
    END {exit bad}' "$overrides" >&2 || exit 1
done
report=$(lintian -I --pedantic --show-overrides "${debs[@]}" 2>&1) || { echo "$report" >&2; exit 1; }
grep -v '^running with root privileges is not recommended!$' <<<"$report" || true
if grep -q '^[EWIPX]: ' <<<"$report"; then
  echo "lintian found tags that are not overridden" >&2
  exit 1
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
if [ "$(id -u)" -eq 0 ] && ! installed symulacje && ! installed symulacje-window; then
  # One installation at a time on this machine, whoever runs the tests.
  exec 9>/run/lock/symulacje-package-test.lock
  flock 9
  names=()
  for deb in "${debs[@]}"; do names+=("$(dpkg-deb --field "$deb" Package)"); done
  remove() { dpkg -r "${names[@]}" >/dev/null; }
  trap remove EXIT
  dpkg -i "${debs[@]}" >/dev/null
  [ "$(command -v symulacje)" = /usr/bin/symulacje ] || { echo "symulacje is not on the PATH" >&2; exit 1; }
  "$check" / /usr $window --debian
  trap - EXIT
  remove
  for name in "${names[@]}"; do
    if installed "$name"; then
      echo "$name is still installed" >&2
      exit 1
    fi
  done
  for left in /usr/bin/symulacje /usr/libexec/symulacje /usr/share/doc/symulacje /usr/share/doc/symulacje-window \
    /usr/share/man/man1/symulacje.1.gz /usr/share/lintian/overrides/symulacje /usr/share/lintian/overrides/symulacje-window; do
    if [ -e "$left" ] || [ -L "$left" ]; then
      echo "$left is left after removal" >&2
      exit 1
    fi
  done
  echo "installed with dpkg -i, played, removed"
else
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
  "$check" "$root" /usr $window --debian
  echo "unpacked with dpkg -x, played"
fi

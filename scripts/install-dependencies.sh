#!/usr/bin/env bash
# Installs the Debian packages that building and testing need
# (scripts/debian-packages.txt), as root; skips what is already there.
# Without root it installs nothing and says what is missing, and the test
# command runs what it can without them.
#   scripts/install-dependencies.sh            install (as root), or say what is missing
#   scripts/install-dependencies.sh --missing  list the missing packages, one a line
# A package counts as there when an installed package provides it, as apt
# counts it for a dependency: another build of nodejs that brings its own
# npm provides npm and conflicts with Debian's, which cannot be installed
# beside it and is not needed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Every name an installed package answers to: its own and those it provides.
installed_names() {
  dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Provides}\n' 2>/dev/null |
    awk -F'\t' '$1 == "installed" {
      print $2
      gsub(/\([^)]*\)/, "", $3)
      n = split($3, provided, /[ ,]+/)
      for (i = 1; i <= n; i++) if (provided[i] != "") print provided[i]
    }'
}

missing_packages() {
  if ! command -v dpkg-query >/dev/null; then
    return 0  # not Debian: nothing can be told, nothing is installed
  fi
  installed_names | awk 'NR == FNR {there[$0] = 1; next}
    /^[ \t]*#/ || NF == 0 {next}
    !($1 in there) {print $1}' - "$here/debian-packages.txt"
}

mapfile -t missing < <(missing_packages)
if [ "${1:-}" = --missing ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "install-dependencies: not installed: ${missing[*]} (run scripts/install-dependencies.sh as root to install them)" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
install=(apt-get install -y -qq --no-install-recommends)
apt-get update -qq || echo "install-dependencies: apt-get update failed; installing from the lists there are" >&2
if ! "${install[@]}" "${missing[@]}"; then
  # One package that cannot be had fails apt-get's whole list, so the rest
  # go one at a time: each that can be had is installed.
  failed=()
  for p in "${missing[@]}"; do
    "${install[@]}" "$p" || failed+=("$p")
  done
  [ ${#failed[@]} -eq 0 ] || echo "install-dependencies: apt-get could not install: ${failed[*]}" >&2
fi

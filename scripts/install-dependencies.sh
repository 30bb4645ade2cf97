#!/usr/bin/env bash
# Installs the Debian packages that building and testing need
# (scripts/debian-packages.txt), as root; skips what is already there.
# Without root it installs nothing and says what is missing, and the test
# command runs what it can without them.
#   scripts/install-dependencies.sh            install (as root), or say what is missing
#   scripts/install-dependencies.sh --missing  list the missing packages, one a line
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing_packages() {
  if ! command -v dpkg-query >/dev/null; then
    return 0  # not Debian: nothing can be told, nothing is installed
  fi
  local p
  grep -v '^\s*#' "$here/debian-packages.txt" | awk 'NF {print $1}' | while read -r p; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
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
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
  echo "install-dependencies: apt-get could not install: ${missing[*]}" >&2
fi

#!/usr/bin/env bash
# Fails on a finding of clang-tidy (.clang-tidy at the root) in the layer
# and the programs. Debian 12's clang-tidy 14 by name, so that another
# version cannot fail it falsely; the files and their flags come from a
# configured build's compile_commands.json, several checked at once.
#   scripts/check-tidy.sh [BUILD-DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no $build/compile_commands.json; configure that build first" >&2
  exit 1
fi
# The layer, the launcher and the folders of the programs (the build's list).
folders=$(cmake -P cmake/programs.cmake | cut -d' ' -f2 | sort -u | paste -sd'|')
ours="^$top/(console|launcher|$folders)/"
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)"$/\1/p' "$build/compile_commands.json" | grep -E "$ours" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no sources of ours in $build/compile_commands.json" >&2
  exit 1
fi
# Findings go to standard output; clang-tidy's count of the warnings it
# suppressed in system headers does not.
if ! printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 2 clang-tidy-14 -p "$build" --quiet 2>/dev/null; then
  echo "check-tidy: clang-tidy found something (above)" >&2
  exit 1
fi

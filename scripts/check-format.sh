#!/usr/bin/env bash
# Fails on C++ sources that differ from .clang-format. Debian 12's
# clang-format 14 by name, so that another version cannot fail it falsely.
#   scripts/check-format.sh        check
#   scripts/check-format.sh --fix  format in place
set -euo pipefail
cd "$(dirname "$0")/.."
# The tracked sources; without git (a copy, or a machine that lacks it)
# every source outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp')
else
  mapfile -t files < <(find . \( -path './build*' -o -name node_modules -o -name .git \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort)
fi
# With no files clang-format would read standard input and pass.
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ sources found" >&2
  exit 1
fi
if [ "${1:-}" = --fix ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
fi

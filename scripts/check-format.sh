#!/usr/bin/env bash
# Fails on C++ sources that differ from .clang-format. Debian 12's
# clang-format 14 by name, so that another version cannot fail it falsely.
#   scripts/check-format.sh        check
#   scripts/check-format.sh --fix  format in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp')
if [ "${1:-}" = --fix ]; then
  clang-format-14 -i "${files[@]}"
else
  clang-format-14 --dry-run --Werror "${files[@]}"
fi

#!/usr/bin/env bash
# Every float angle orbita can be given: our sine and cosine of its theta
# against MPFR, and glibc's misroundings counted (about half an hour on 6
# threads). Builds into build/ first.
#   scripts/trig-sweep.sh [--threads=N] [--from=HEX] [--to=HEX] [--all-glibc]
#   scripts/trig-sweep.sh --write-fixture   also rewrites the unit test's list
#                                           of angles near multiples of pi/2
# The listing goes to build/trig-sweep.txt, the summary to standard error;
# the exit status is 1 if any of our results is wrong.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fixture=0
args=()
for a in "$@"; do
  if [ "$a" = --write-fixture ]; then fixture=1; else args+=("$a"); fi
done
cmake -S . -B build >/dev/null
cmake --build build -j6 --target trig_orbita_sweep >/dev/null
status=0
build/bin/trig_orbita_sweep --threads=6 "${args[@]}" >build/trig-sweep.txt || status=$?
echo "listing: build/trig-sweep.txt" >&2
if [ $fixture -eq 1 ]; then
  out=tests/unit/trig_near_quadrant_angles.hpp
  {
    echo "// Every positive float angle kat whose theta (as orbita computes it) lies"
    echo "// within 2^-20 of a nonzero multiple of pi/2, by bit pattern (their"
    echo "// negatives give the negated theta); written by"
    echo "// scripts/trig-sweep.sh --write-fixture from a sweep over all of them."
    echo "#pragma once"
    echo
    echo "#include <cstdint>"
    echo
    echo "namespace symulacje::testing {"
    echo
    echo "// clang-format off"
    echo "inline constexpr std::uint32_t kNearQuadrantAngles[] = {"
    awk '$4 == "near-quadrant" && $1 < "80000000" { print $1 }' build/trig-sweep.txt | sort |
      awk '{ printf "%s0x%s,", (NR % 8 == 1 ? "  " : " "), $1; if (NR % 8 == 0) print "" } END { if (NR % 8) print "" }'
    echo "};"
    echo "// clang-format on"
    echo
    echo "}  // namespace symulacje::testing"
  } >"$out"
  echo "wrote $out" >&2
fi
exit $status

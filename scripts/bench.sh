#!/usr/bin/env bash
# Builds in release mode into build-bench/ and prints one table of the
# benchmarks against their limits. Arguments go to the harness:
# --rounds=N (flights of each kind, default 3), --runs=N (whole runs of
# each program, default 20), --only=flight|whole|terminal|trig|idle|browser|snapshots. The
# page's rows need the site (scripts/web.sh, into build-web/) and the
# browser tests' npm packages. Progress goes to standard error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-dependencies.sh
mkdir -p build-bench
log=build-bench/build.log
# Only the table goes to standard output; the build's messages to its log,
# shown when it fails.
# orbita built with our own extended real beside it, for the flight row that
# compares the two reals, and built for aarch64 (where the cross compiler
# and qemu-user are installed) for the row that runs it under qemu.
aarch64() {
  command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null || return 0
  scripts/arm64-libraries.sh build-aarch64-libraries &&
    cmake -S . -B build-bench-aarch64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DSYMULACJE_ARM64_LIBRARIES="$top/build-aarch64-libraries" -DSYMULACJE_TESTS=OFF &&
    cmake --build build-bench-aarch64 -j"$(nproc)" --target orbita
}
if ! { cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSYMULACJE_BENCH=ON -DSYMULACJE_TESTS=OFF &&
       cmake --build build-bench -j"$(nproc)" &&
       cmake -S . -B build-bench-soft-real -DCMAKE_BUILD_TYPE=Release -DSYMULACJE_SOFT_REAL=ON -DSYMULACJE_TESTS=OFF &&
       cmake --build build-bench-soft-real -j"$(nproc)" --target orbita &&
       aarch64 &&
       scripts/web.sh build-web &&
       (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error); } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exec build-bench/bench/symulacje_bench "$@"

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# the ordinary build, once under AddressSanitizer and UndefinedBehaviorSanitizer;
# the program suites also against our own real and against aarch64 programs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-dependencies.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMULACJE_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# The Debian packages made from that build: checked, installed, played, removed.
scripts/test-package.sh build

# The same programs computing in our own extended real instead of the
# hardware's, and built for aarch64 (our own real there too) and run under
# qemu-user: the dialogue and fidelity suites of the first build run against
# both, and the hostile-input matrix (megabyte digit strings at every real
# prompt) against the first. The 16-bit sweeps and the terminal and window
# runs stay with the first build, as does the matrix for aarch64 (nine times
# slower under qemu).
cmake -S . -B build-soft-real -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMULACJE_SOFT_REAL=ON -DSYMULACJE_WERROR=ON
cmake --build build-soft-real -j"$jobs" --target test_programs
SYMULACJE_TEST_PROGRAMS="$top/build-soft-real/bin" \
  ctest --test-dir build --output-on-failure -j"$jobs" -L 'dialogue|fidelity|hostile'
scripts/arm64-libraries.sh build-aarch64-libraries
cmake -S . -B build-aarch64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DSYMULACJE_ARM64_LIBRARIES="$top/build-aarch64-libraries" -DSYMULACJE_WERROR=ON
cmake --build build-aarch64 -j"$jobs" --target test_programs
SYMULACJE_TEST_PROGRAMS="$top/build-aarch64/bin" SYMULACJE_TEST_LAUNCHER="qemu-aarch64 -L /usr/aarch64-linux-gnu" \
  ctest --test-dir build --output-on-failure -j"$jobs" -L 'dialogue|fidelity'

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSYMULACJE_SANITIZE=ON -DSYMULACJE_WERROR=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# A short bounded run of every fuzz target.
scripts/fuzz.sh 15

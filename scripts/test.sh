#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in
# the ordinary build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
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

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSYMULACJE_SANITIZE=ON -DSYMULACJE_WERROR=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# A short bounded run of every fuzz target.
scripts/fuzz.sh 15
